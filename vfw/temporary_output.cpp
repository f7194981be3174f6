/*
 * Reserves a hidden, unique file name in the target's own directory, so that the final rename
 * stays within one directory. A non-empty name means the file is ours to remove; moveTo() clears
 * it after a successful rename, and a failed one leaves the removal to the destructor.
 */
#include "vfw/temporary_output.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vfw {

TemporaryOutput::TemporaryOutput(const std::string &target)
{
    const std::filesystem::path path(target);
    const std::string base
        = (path.parent_path()
           / ("." + path.filename().string() + ".partial-" + std::to_string(::getpid())))
              .string();
    // Another run of this process may hold the plain name; a suffix keeps them apart.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = attempt ? base + "-" + std::to_string(attempt) : base;
        // O_EXCL makes creation fail if the name exists, so two runs can't claim the same one. The
        // empty file stays behind to hold it.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            name = candidate;
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

TemporaryOutput::~TemporaryOutput()
{
    if (!name.empty())
        std::remove(name.c_str());
}

bool TemporaryOutput::moveTo(const std::string &target)
{
    if (std::rename(name.c_str(), target.c_str()) != 0)
        return false;
    name.clear();
    return true;
}

} // namespace vfw
