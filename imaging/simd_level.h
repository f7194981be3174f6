#pragma once

#include <optional>
#include <string>
#include <string_view>

// The instruction sets that the picture kernels have bodies for, in rising order. Each
// family of kernels fills its table once from the level in force: the plain C++ reference
// first, then whatever the level adds over it.
namespace imaging {

enum class SimdLevel { Plain, Sse2, Avx2, Avx512 };

// The highest level this processor runs. Avx512 means foundation, byte/word and the 128- and
// 256-bit forms; kernels that also need byte permutes ask for hasAvx512Vbmi().
SimdLevel machineSimdLevel();
bool hasAvx512Vbmi();

// The machine's level, lowered by PICTOREEL_SIMD=off|sse2|avx2|avx512 when that is set; read
// once. A value that names no level is reported on stderr and ignored.
SimdLevel activeSimdLevel();

// The level that PICTOREEL_SIMD=asked leaves on a machine of level `machine` (asked may be
// null or empty: unset); complaint gets a message where asked names no level.
SimdLevel simdLevelFrom(const char *asked, SimdLevel machine, std::string *complaint);

// Levels by the names PICTOREEL_SIMD takes ("off" for Plain).
std::optional<SimdLevel> simdLevelNamed(std::string_view name);
const char *simdLevelName(SimdLevel level);

} // namespace imaging
