/*
 * Measures every entry's picture on an OrderedPool and turns the lumas into gains. The workers
 * finish in any order, but next() returns results in job order, so each luma, and then each gain,
 * has the index of its FrameList entry.
 */
#include "compose/deflicker_gains.h"

#include "compose/deflicker.h"
#include "compose/ordered_pool.h"

namespace compose {
namespace {

// Enough to tell a photo's brightness: JPEGs are decoded at an eighth of their size.
QSize brightnessSampleSize(QSize)
{
    return QSize(1, 1);
}

} // namespace

std::vector<double> runDeflickerGains(const CompositionRun &run, int workerCount,
                                      std::size_t budgetBytes)
{
    if (run.Deflicker <= 0)
        return {};
    const imaging::DecodeHint small {brightnessSampleSize};
    OrderedPool<double> measuring(
        int(run.FrameList.size()), workerCount, budgetBytes,
        [&run, &small](int index, double &luma, const OrderedPool<double>::Holding &holding) {
            const SourcePicture read
                = run.pictures->pictureToDraw(run.FrameList[std::size_t(index)].picture, small);
            // The pool starts no job ahead of the one due next until some job has reported its
            // bytes.
            holding(std::size_t(read.picture.sizeInBytes()));
            luma = meanLuma(read.picture);
        },
        [](const double &) { return sizeof(double); });
    std::vector<double> lumas;
    double luma = 0;
    while (measuring.next(luma))
        lumas.push_back(luma);
    return deflickerGains(lumas, run.Deflicker);
}

} // namespace compose
