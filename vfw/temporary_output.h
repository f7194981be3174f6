#pragma once

#include <string>

namespace vfw {

// A file made beside the target, named ".NAME.partial-PID" so that one left behind by a killed
// process says what it is, and removed unless it was moved into place.
class TemporaryOutput
{
public:
    explicit TemporaryOutput(const std::string &target);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;

    bool made() const { return !name.empty(); }
    const std::string &path() const { return name; }
    bool moveTo(const std::string &target);

private:
    std::string name;
};

} // namespace vfw
