/*
 * Decides which instruction set the kernels use. The processor is probed once, the environment
 * variable may lower that result, and the outcome is cached for the rest of the run.
 */
#include "imaging/simd_level.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace imaging {

namespace {

constexpr std::pair<std::string_view, SimdLevel> kNames[] = {
    {"off", SimdLevel::Plain},
    {"sse2", SimdLevel::Sse2},
    {"avx2", SimdLevel::Avx2},
    {"avx512", SimdLevel::Avx512},
};

SimdLevel detectLevel()
{
#if defined(__x86_64__)
    // Tested from the highest level down, so the first match wins.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vl"))
        return SimdLevel::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return SimdLevel::Avx2;
    // SSE2 is part of every x86-64 processor and needs no test.
    return SimdLevel::Sse2;
#else
    return SimdLevel::Plain;
#endif
}

SimdLevel chosenLevel()
{
    std::string complaint;
    const SimdLevel level
        = simdLevelFrom(std::getenv("PICTOREEL_SIMD"), machineSimdLevel(), &complaint);
    if (!complaint.empty())
        std::fprintf(stderr, "%s\n", complaint.c_str());
    return level;
}

} // namespace

// Taking the minimum relies on the enum's rising order: "avx512" on an Avx2 machine gives Avx2,
// and "off" gives Plain. The complaint is written only for an unknown name, and must not be null
// then.
SimdLevel simdLevelFrom(const char *asked, SimdLevel machine, std::string *complaint)
{
    if (!asked || !*asked)
        return machine;
    const std::optional<SimdLevel> named = simdLevelNamed(asked);
    if (!named) {
        *complaint = std::string("PICTOREEL_SIMD=") + asked
            + " is not one of off, sse2, avx2, avx512; it is ignored.";
        return machine;
    }
    // A level the processor lacks would run instructions it does not have.
    return std::min(*named, machine);
}

SimdLevel machineSimdLevel()
{
    static const SimdLevel level = detectLevel();
    return level;
}

bool hasAvx512Vbmi()
{
#if defined(__x86_64__)
    static const bool has
        = machineSimdLevel() == SimdLevel::Avx512 && __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

SimdLevel activeSimdLevel()
{
    // The first call reads the environment; later changes to the variable have no effect, and a
    // complaint is printed at most once.
    static const SimdLevel level = chosenLevel();
    return level;
}

std::optional<SimdLevel> simdLevelNamed(std::string_view name)
{
    for (const auto &[text, level] : kNames)
        if (text == name)
            return level;
    return std::nullopt;
}

const char *simdLevelName(SimdLevel level)
{
    for (const auto &[text, named] : kNames)
        if (named == level)
            return text.data();
    // Reached only by a value outside the enum's names. The names returned above are whole string
    // literals, so they end in a null byte as C callers expect.
    return "?";
}

} // namespace imaging
