// libFuzzer target: any bytes, stored as a file with the extension named by the environment
// variable FUZZ_EXTENSION (".bmp" without it), are read through the picture reader that adds
// pictures to the list.

#include "imaging/error.h"
#include "imaging/picture_reader.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString &inputPath()
{
    const char *extension = std::getenv("FUZZ_EXTENSION");
    static const QString path = QStringLiteral("/tmp/picture-fuzz-%1%2")
                                    .arg(::getpid())
                                    .arg(QString::fromLatin1(extension ? extension : ".bmp"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FILE *out = std::fopen(inputPath().toLocal8Bit().constData(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    try {
        for (const imaging::NamedPicture &picture : imaging::readPictureFile(inputPath()))
            if (picture.picture.isNull())
                __builtin_trap(); // a reader gives a picture or an error, never an empty one
    } catch (const pictoreel::Error &) { }
    std::remove(inputPath().toLocal8Bit().constData());
    return 0;
}
