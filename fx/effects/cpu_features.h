#pragma once

#include "imaging/cpu_features.h"

// Functions for the wider paths carry FX_AVX512 (or FX_AVX512_VBMI) and sit between
// FX_AVX512_BEGIN and FX_AVX512_END: GCC 12's AVX-512 intrinsics start from self-initialised
// "undefined" vectors, which -Wmaybe-uninitialized takes for reads of unset values.
#define FX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
#define FX_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define FX_AVX512_BEGIN                                                                            \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define FX_AVX512_END _Pragma("GCC diagnostic pop")

namespace fx {

using imaging::hasAvx512Bw;
using imaging::hasAvx512Vbmi;

} // namespace fx
