/*
 * Builds the message for a failed AVI call from a table with a row for each known result code and
 * a column for each step. The step's number picks the column, and a code without words there falls
 * back to a text that names only the step. resultText then adds the detail left by the failure, if
 * there is some, in the punctuation that suits the step.
 */
#include "vfw/result_text.h"

#include "vfw/failure_detail.h"

#include <iterator>

namespace vfw {
namespace {

// One row per result code, one column per step (in the order of FailedStep); null where a
// step has no words of its own for the code.
struct ResultRow
{
    HRESULT result;
    // Indexed by the value of FailedStep, so reordering the enumerators means reordering the texts
    // in each row. Texts left out at the end of a row become null and lead to the fallback.
    const char *texts[3];
};

constexpr ResultRow resultRows[] = {
    {AVIERR_BADFORMAT,
     {"The file could not be read, indicating a corrupt file or an unrecognized format.",
      "a frame or the sound is in a form that an AVI file cannot hold",
      "the file is corrupt or not in a recognised format"}},
    {AVIERR_MEMORY,
     {"The file could not be opened because of insufficient memory.", "there is not enough memory",
      "not enough memory"}},
    {AVIERR_FILEREAD,
     {"A disk error occurred while reading the audio file.",
      "a disk error occurred while reading the streams",
      "a disk error occurred while reading the file"}},
    {AVIERR_FILEOPEN,
     {"A disk error occurred while opening the audio file.", "the file could not be created",
      "the file could not be opened"}},
    {REGDB_E_CLASSNOTREG,
     {"According to the registry, the type of audio file specified in AVIFileOpen does not "
      "have a handler to process it.",
      "no handler for this type of file", "no handler for this type of file"}},
    {AVIERR_FILEWRITE, {nullptr, "a disk error occurred while writing it", nullptr}},
    {AVIERR_NOCOMPRESSOR, {nullptr, "the chosen compressor is not available", nullptr}},
    {AVIERR_COMPRESSOR, {nullptr, "the chosen compressor could not compress the video", nullptr}},
    {AVIERR_CANTCOMPRESS, {nullptr, "the chosen compressor could not compress the video", nullptr}},
    {AVIERR_NODATA,
     {nullptr, "there is no video or sound to save", "the file holds no video or audio stream"}},
    {AVIERR_UNSUPPORTED,
     {nullptr, "a stream was added or changed after the writing had begun",
      "the file uses a feature of AVI files that is not supported"}},
    {AVIERR_BADSIZE,
     {nullptr, "a stream's format is larger than an AVI file can hold",
      "a stream's format is larger than an AVI file can hold"}},
    {AVIERR_BADPARAM,
     {nullptr, "the frame rate or the number of streams is out of range for an AVI file",
      "a stream's rate or size is out of range"}},
    {AVIERR_USERABORT, {nullptr, "the save was cancelled", nullptr}},
    {AVIERR_READONLY,
     {nullptr, "the file was opened for reading only", "the file was opened for reading only"}},
    {AVIERR_BUFFERTOOSMALL,
     {nullptr, "a block of the sound is larger than the room made for it",
      "a block of a stream is larger than the room made for it"}},
};

// Any other code: words that say which step failed, since the code itself tells a user
// nothing.
constexpr const char *fallbackTexts[] = {
    "Unknown error opening audio file",
    "an unexpected error occurred while writing it",
    "an unexpected error occurred while reading it",
};
// Keeps the two tables equally wide, so that a column valid in one is valid in the other. It does
// not look at the enum: a new FailedStep needs a text added to both.
static_assert(std::size(fallbackTexts) == std::size(resultRows[0].texts));

// A row that matches but holds null for the step does not end the search; the loop runs out and
// the fallback is used. AVIERR_FILEWRITE gives "a disk error occurred while writing it" for Save,
// but "an unexpected error occurred while reading it" for OpenForReading.
std::string wordsFor(HRESULT result, std::size_t column)
{
    for (const ResultRow &row : resultRows)
        if (row.result == result && row.texts[column])
            return row.texts[column];
    return fallbackTexts[column];
}

} // namespace

std::string resultText(HRESULT result, FailedStep step)
{
    std::string text = wordsFor(result, std::size_t(step));
    // Fetched once and kept, as both the test and the message need it.
    const std::string detail = takeFailureDetail();
    if (detail.empty())
        return text;
    // The sound's texts are whole sentences; the others are reasons after a colon.
    if (step == FailedStep::OpenSound)
        return text + " (" + detail + ")";
    // For Save, AVIERR_MEMORY with the detail "x" reads "there is not enough memory: x"; for
    // OpenSound the same detail follows the sentence as "(x)".
    return text + ": " + detail;
}

} // namespace vfw
