#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace dialogs {

// Reads a 32-bit decimal integer with an optional sign, as every number field of the program
// takes it; anything else (also an empty text or a value out of range) gives no value.
std::optional<std::int32_t> integerFromText(const QString &text);

// The message of a number field whose text is not an integer.
QString invalidIntegerMessage(const QString &text);

} // namespace dialogs
