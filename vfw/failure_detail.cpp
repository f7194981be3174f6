/*
 * Keeps one failure text per thread: a new note replaces the last, and taking it empties it.
 */
#include "vfw/failure_detail.h"

#include <utility>

namespace vfw {
namespace {

thread_local std::string lastDetail;

} // namespace

void noteFailureDetail(std::string detail)
{
    lastDetail = std::move(detail);
}

std::string takeFailureDetail()
{
    return std::exchange(lastDetail, {});
}

} // namespace vfw
