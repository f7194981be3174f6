#pragma once

#include <stdexcept>
#include <string>

namespace pictoreel {

// The one failure type: carries the message text that the window shows in its error box
// and the command line prints.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace pictoreel
