/*
 * Wraps one file descriptor in reads and writes at explicit offsets, so no file position is shared
 * between calls. Reads are checked against fileSize, which successful writes and truncate keep up
 * to date. A failed write or truncate goes through failed(), which stores the error that
 * outOfSpace() judges later. The object owns the descriptor and closes it when destroyed.
 */
#include "vfw/storage.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vfw {

std::shared_ptr<Storage> Storage::open(const std::string &path, Mode mode)
{
    const int flags = mode == Mode::Read ? O_RDONLY : O_RDWR | O_CREAT | O_TRUNC;
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat status
    {
    };
    // Pipes, devices and directories are refused: the size taken here and the positioned access
    // below need a regular file.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<Storage>(new Storage(fd, std::uint64_t(status.st_size)));
}

Storage::Storage(int fd, std::uint64_t size)
    : fd(fd)
    , fileSize(size)
{ }

Storage::~Storage()
{
    ::close(fd);
}

bool Storage::readAt(std::uint64_t offset, void *buffer, std::size_t count) const
{
    // Subtracting avoids an overflow of offset + count. With 100 bytes in the file and offset 90,
    // a count of 10 passes and 11 fails without reading anything.
    if (offset > fileSize || count > fileSize - offset)
        return false;
    auto *out = static_cast<char *>(buffer);
    while (count > 0) {
        const ssize_t got = ::pread(fd, out, count, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // A result of 0 means the file ended sooner than fileSize says.
        if (got <= 0)
            return false;
        out += got;
        offset += std::uint64_t(got);
        count -= std::size_t(got);
    }
    return true;
}

bool Storage::writeAt(std::uint64_t offset, const void *buffer, std::size_t count)
{
    const auto *in = static_cast<const char *>(buffer);
    std::uint64_t at = offset;
    std::size_t left = count;
    while (left > 0) {
        const ssize_t put = ::pwrite(fd, in, left, off_t(at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return failed();
        in += put;
        at += std::uint64_t(put);
        left -= std::size_t(put);
    }
    // Grows the size only when the block ends past it, so patching earlier bytes leaves it alone.
    if (at > fileSize)
        fileSize = at;
    return true;
}

bool Storage::writeAt(std::uint64_t offset, const void *first, std::size_t firstCount,
                      const void *second, std::size_t secondCount)
{
    // iovec has no const pointers, but pwritev only reads from these blocks.
    iovec parts[2]
        = {{const_cast<void *>(first), firstCount}, {const_cast<void *>(second), secondCount}};
    ssize_t put;
    do {
        put = ::pwritev(fd, parts, 2, off_t(offset));
    } while (put < 0 && errno == EINTR);
    if (put < 0)
        return failed();
    // A short write is finished block by block.
    const std::size_t done = std::size_t(put);
    // Say the blocks have 100 and 1000 bytes. After 40 bytes, 60 of the first are still due and
    // then the whole second; after 300, the second goes on from its byte 200 with 800 left.
    if (done < firstCount)
        return writeAt(offset + done, static_cast<const char *>(first) + done, firstCount - done)
            && writeAt(offset + firstCount, second, secondCount);
    if (done < firstCount + secondCount)
        return writeAt(offset + done, static_cast<const char *>(second) + (done - firstCount),
                       firstCount + secondCount - done);
    fileSize = std::max(fileSize, offset + done);
    return true;
}

bool Storage::truncate(std::uint64_t length)
{
    if (::ftruncate(fd, off_t(length)) != 0)
        return failed();
    fileSize = length;
    return true;
}

bool Storage::failed()
{
    // A write that stored nothing without an error can only mean there was no room.
    writeError = errno ? errno : ENOSPC;
    return false;
}

bool Storage::outOfSpace() const
{
    // A used-up quota and a file over the size limit count as lack of space, just like a full
    // disk.
    return writeError == ENOSPC || writeError == EDQUOT || writeError == EFBIG;
}

} // namespace vfw
