#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vfw {

// An open file read and written at explicit offsets; reads never go past its end.
class Storage
{
public:
    enum class Mode { Read, Create };
    // Null when the file cannot be opened.
    static std::shared_ptr<Storage> open(const std::string &path, Mode mode);
    ~Storage();
    Storage(const Storage &) = delete;
    Storage &operator=(const Storage &) = delete;

    std::uint64_t size() const { return fileSize; }
    // False when the range is not wholly inside the file or the read fails.
    bool readAt(std::uint64_t offset, void *buffer, std::size_t count) const;
    bool writeAt(std::uint64_t offset, const void *buffer, std::size_t count);
    // Two blocks back to back in one call.
    bool writeAt(std::uint64_t offset, const void *first, std::size_t firstCount,
                 const void *second, std::size_t secondCount);
    bool truncate(std::uint64_t length);
    // Whether a write failed because the file system is full or the file may grow no larger.
    bool outOfSpace() const;

private:
    explicit Storage(int fd, std::uint64_t size);
    bool failed(); // records why the last call failed; returns false
    int fd;
    std::uint64_t fileSize;
    int writeError = 0; // errno of the last failed write
};

} // namespace vfw
