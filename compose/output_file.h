#pragma once

#include "vfw/streaming_save.h"

#include <QString>
#include <memory>

namespace compose {

// The output AVI file of a run, written in one pass under a temporary name beside it and moved
// into place by finish(). Destroyed unfinished, it leaves nothing behind and the file of that
// name, if any, untouched. Every failure throws pictoreel::Error naming the file and the cause.
class OutputFile
{
public:
    OutputFile(const QString &OutputFileName, const vfw::AVISTREAMINFO &videoInfo,
               const std::vector<std::uint8_t> &frameFormat, const vfw::AVICOMPRESSOPTIONS *options,
               vfw::PAVISTREAM sound);
    void writeFrame(const vfw::PackedDib &frame, bool sameAsBefore);
    void finish();

private:
    [[noreturn]] void fail(vfw::HRESULT result) const;
    [[noreturn]] void failBecause(const QString &reason) const;

    QString OutputFileName;
    std::unique_ptr<vfw::StreamingSave> save;
};

} // namespace compose
