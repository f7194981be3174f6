/*
 * Puts the AVX2 sampler kernels into the table when the processor level reaches AVX2.
 */
#include "imaging/rect_sampler_kernels.h"

namespace imaging::detail {

void weighRowsAvx2(float *out, const std::uint8_t *const *rows, const float *weights, int taps,
                   std::size_t count);
void sampleColumnsAvx2(const float *columns, const int *first, const float *weights, int taps,
                       int width, std::uint8_t *out);

void initSamplerKernelsX86(SamplerKernels &kernels, SimdLevel level)
{
    // Levels compare in order; below AVX2 the entries keep what the caller put there.
    if (level < SimdLevel::Avx2)
        return;
    kernels.weighRows = weighRowsAvx2;
    kernels.sampleColumns = sampleColumnsAvx2;
}

} // namespace imaging::detail
