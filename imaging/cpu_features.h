#pragma once

// What the processor offers beyond the SSE2 every build assumes, asked once: the routines
// with a wider path pick it at run time.
namespace imaging {

// AVX-512 foundation, byte/word and 128/256-bit forms.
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

// The above and byte permutes.
inline bool hasAvx512Vbmi()
{
#if defined(__x86_64__)
    static const bool has = hasAvx512Bw() && __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

} // namespace imaging
