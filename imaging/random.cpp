#include "imaging/random.h"

#include <chrono>

namespace imaging {

RandomGenerator &processRandom()
{
    static RandomGenerator generator;
    return generator;
}

// Nanoseconds, folded to 32 bits, so two reseeds within the same millisecond still differ.
void Randomize(RandomGenerator &generator)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    generator.setSeed(static_cast<std::uint32_t>(ns ^ (ns >> 32)));
}

} // namespace imaging
