/*
 * Hands the picture's bytes, stride and height to the column-drop kernel of the processor level in
 * force.
 */
#include "fx/effects/column_drops.h"

#include "fx/effects/column_kernels.h"

namespace fx {

void dropColumns(const imaging::RowView &working, const int *drops, int firstSource, int lastSource,
                 int first, int end)
{
    // An empty column range never reaches the kernel.
    if (first < end)
        columnKernels().dropColumns(working.bits, working.stride, working.height, drops,
                                    firstSource, lastSource, first, end);
}

} // namespace fx
