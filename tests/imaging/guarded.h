#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// Buffers for checking kernels against each other: random contents between guard elements on
// both sides, so a kernel that writes past its count, or before its start, shows. The guard
// is an odd number of elements, so the contents start at an odd address.
namespace simdtest {

template <typename T> class Guarded
{
public:
    static constexpr std::size_t kGuard = 37;

    // count elements, each drawn by pick(random).
    template <typename Pick>
    Guarded(std::size_t count, std::uint32_t seed, Pick pick)
        : all_(count + 2 * kGuard, guardValue())
        , count_(count)
    {
        std::mt19937 random(seed);
        for (std::size_t i = 0; i < count; ++i)
            all_[kGuard + i] = pick(random);
    }

    // Random bytes, or random values of the whole range of T.
    Guarded(std::size_t count, std::uint32_t seed)
        : Guarded(count, seed, [](std::mt19937 &random) { return static_cast<T>(random()); })
    { }

    T *data() { return all_.data() + kGuard; }
    const T *data() const { return all_.data() + kGuard; }
    std::size_t size() const { return count_; }
    const std::vector<T> &withGuards() const { return all_; }

    bool guardsIntact() const
    {
        for (std::size_t i = 0; i < kGuard; ++i)
            if (all_[i] != guardValue() || all_[kGuard + count_ + i] != guardValue())
                return false;
        return true;
    }

    bool operator==(const Guarded &other) const { return all_ == other.all_; }

private:
    static T guardValue() { return static_cast<T>(0xa5a5a5a5u); }

    std::vector<T> all_;
    std::size_t count_;
};

} // namespace simdtest
