/*
 * Runs the codecs command and checks its exit status and two tab-separated lines.
 */
#include "tests/vfw/media_tools.h"

#include <gtest/gtest.h>

namespace {

TEST(CodecsCommand, ListsUncompressedFirstThenTheEncoders)
{
    int status = -1;
    const std::string codecs
        = vfwtest::run(std::string(PICTOREEL_BINARY_DIR) + "/cli/pictoreel-cli codecs", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(codecs.substr(0, codecs.find('\n')),
              "raw\tDIB \tFull Frames (Uncompressed)\tlossless");
    // The leading newline means that mjpeg cannot be the first line.
    EXPECT_NE(codecs.find("\nmjpeg\tMJPG\tMotion JPEG\tlossy\n"), std::string::npos);
}

} // namespace
