/*
 * Drives one streaming save from opening to finishing and turns its failing results into thrown
 * errors. The constructor checks the frame size and opens the save; writeFrame() then takes the
 * frames in order and finish() closes the run. A failing result goes to fail(), which chooses the
 * cause, and on to failBecause(), which throws.
 */
#include "compose/output_file.h"

#include "imaging/error.h"
#include "vfw/dib.h"
#include "vfw/result_text.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace compose {
OutputFile::OutputFile(const QString &OutputFileName, const vfw::AVISTREAMINFO &videoInfo,
                       const std::vector<std::uint8_t> &frameFormat,
                       const vfw::AVICOMPRESSOPTIONS *options, vfw::PAVISTREAM sound)
    : OutputFileName(OutputFileName)
{
    // Said with the size and the limit before anything is written, rather than as a format
    // the save cannot take.
    vfw::BITMAPINFOHEADER header {};
    // A format shorter than the header leaves the remaining fields zero. The height is checked
    // without its sign, since a negative biHeight marks rows stored top down.
    std::memcpy(&header, frameFormat.data(), std::min(sizeof header, frameFormat.size()));
    if (const auto problem = vfw::frameLimitProblem(header.biWidth, std::abs(header.biHeight)))
        failBecause(QString::fromStdString(*problem));
    if (const vfw::HRESULT result
        = vfw::StreamingSave::open(QFile::encodeName(OutputFileName).toStdString(), videoInfo,
                                   frameFormat, options, sound, save))
        fail(result);
}

void OutputFile::writeFrame(const vfw::PackedDib &frame, bool sameAsBefore)
{
    if (const vfw::HRESULT result = save->writeFrame(frame, sameAsBefore))
        fail(result);
}

void OutputFile::finish()
{
    if (const vfw::HRESULT result = save->finish())
        fail(result);
}

void OutputFile::fail(vfw::HRESULT result) const
{
    // `save` is still null if opening failed before creating it, hence the test before asking
    // about space.
    failBecause(save && save->outOfSpace()
                    ? QStringLiteral("the disk is full or the file may grow no larger")
                    : QString::fromStdString(vfw::resultText(result, vfw::FailedStep::Save)));
}

void OutputFile::failBecause(const QString &reason) const
{
    // Both texts go in through one arg() call, so a "%2" inside the file name is not taken for a
    // placeholder.
    throw pictoreel::Error(QStringLiteral("Unable to save the AVI file %1: %2")
                               .arg(OutputFileName, reason)
                               .toStdString());
}

} // namespace compose
