#include "imaging/random.h"

#include <chrono>

namespace imaging {

RandomGenerator &processRandom()
{
    static RandomGenerator generator;
    return generator;
}

void Randomize()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    processRandom().setSeed(static_cast<std::uint32_t>(ms));
}

} // namespace imaging
