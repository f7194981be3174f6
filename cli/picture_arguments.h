#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

// One PICTURE argument of `compose`: PICTURE, PICTURE:COUNT or PICTURE@SECONDS. An argument
// that names an existing file as a whole is that file. Bad counts or seconds, and a count
// mixed with seconds, throw CLI::ValidationError naming the argument (exit 2).
struct PictureArgument
{
    QString path;
    std::optional<std::int32_t> count;
    std::optional<std::int64_t> microseconds; // from @SECONDS
};

PictureArgument parsePictureArgument(const std::string &argument);
