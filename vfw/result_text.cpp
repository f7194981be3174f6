/*
 * Turns the result code of a failed AVI call into words through a constant table with a row per
 * code and a column per step. resultText takes the first row that has both the code and a text in
 * the step's column, then the step's fallback, and last the code in hex.
 */
#include "vfw/result_text.h"

#include <cstdio>
#include <iterator>

namespace vfw {
namespace {

// One row per result code, one column per step (in the order of FailedStep); null where a
// step has no words of its own for the code.
struct ResultRow
{
    HRESULT result;
    const char *texts[3];
};

constexpr ResultRow resultRows[] = {
    {AVIERR_BADFORMAT,
     {"The file could not be read, indicating a corrupt file or an unrecognized format.", nullptr,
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
      nullptr, "no handler for this type of file"}},
    {AVIERR_FILEWRITE, {nullptr, "a disk error occurred while writing it", nullptr}},
    {AVIERR_NOCOMPRESSOR, {nullptr, "the chosen compressor is not available", nullptr}},
    {AVIERR_COMPRESSOR, {nullptr, "the chosen compressor could not compress the video", nullptr}},
    {AVIERR_CANTCOMPRESS, {nullptr, "the chosen compressor could not compress the video", nullptr}},
    {AVIERR_NODATA, {nullptr, nullptr, "the file holds no video or audio stream"}},
};

// Any other code; null: the code in hex.
constexpr const char *fallbackTexts[] = {"Unknown error opening audio file", nullptr, nullptr};
// Ties the fallback list to the width of a row. The enum is not part of the check, so a new step
// means widening both by hand.
static_assert(std::size(fallbackTexts) == std::size(resultRows[0].texts));

} // namespace

std::string resultText(HRESULT result, FailedStep step)
{
    const auto column = std::size_t(step);
    // A row that matches but holds null in this column does not end in a text: AVIERR_NODATA while
    // saving runs through the table, finds a null fallback and comes out in hex.
    for (const ResultRow &row : resultRows)
        if (row.result == result && row.texts[column])
            return row.texts[column];
    if (fallbackTexts[column])
        return fallbackTexts[column];
    char code[32];
    // Without the mask, a negative result widened to a 64-bit unsigned long would print sixteen
    // digits.
    std::snprintf(code, sizeof code, "error code 0x%08lx",
                  static_cast<unsigned long>(result & 0xFFFFFFFF));
    return code;
}

} // namespace vfw
