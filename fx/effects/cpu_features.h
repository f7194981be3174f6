#pragma once

// What the processor offers beyond the SSE2 every build assumes, asked once: the routines
// with a wider path pick it at run time.
// Functions for the wider paths carry FX_AVX512 (or FX_AVX512_VBMI) and sit between
// FX_AVX512_BEGIN and FX_AVX512_END: GCC 12's AVX-512 intrinsics start from self-initialised
// "undefined" vectors, which -Wmaybe-uninitialized takes for reads of unset values.
#define FX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
#define FX_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#define FX_AVX512_BEGIN                                                                            \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define FX_AVX512_END _Pragma("GCC diagnostic pop")

namespace fx {

inline bool hasAvx512Bw()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

inline bool hasAvx512Vbmi()
{
#if defined(__x86_64__)
    static const bool has = hasAvx512Bw() && __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

} // namespace fx
