/*
 * Registers one Google Benchmark case per FX_BENCH line during static initialisation, and each
 * case has benchEntry look up the effect by its text and time its routine. A text that findEffect
 * does not know throws only once that case runs.
 */
#include "bench/fx/bench_pictures.h"

using fxbench::benchEntry;

// Tone, colour, noise, filter, blur and tiling effects at a telling slider position.
#define FX_BENCH(name, text, s, e)                                                                 \
    BENCHMARK_CAPTURE(benchEntry, name, text, s, e)->Unit(benchmark::kMillisecond)

FX_BENCH(contrast, "contrast", 100, 0);
FX_BENCH(saturation, "saturation", 128, 0);
FX_BENCH(brightness, "brightness", 60, 0);
FX_BENCH(color_noise, "color noise", 100, 0);
FX_BENCH(mono_noise, "mono noise", 100, 0);
FX_BENCH(emboss, "emboss", 1, 0);
FX_BENCH(filter_red, "filter red", 128, 1);
FX_BENCH(filter_xblue, "filter xblue", 128, 1);
FX_BENCH(solarize, "solarize", 128, 0);
FX_BENCH(posterize, "posterize", 64, 0);
FX_BENCH(split_light, "split light", 10, 0);
// The suffix keeps the two strengths apart in the report, as benchEntry/split_blur_3 and
// benchEntry/split_blur_30.
FX_BENCH(split_blur_3, "split blur", 3, 0);
FX_BENCH(split_blur_30, "split blur", 30, 0);
FX_BENCH(gaussian_blur_20, "gaussian blur", 20, 0);
FX_BENCH(smooth_1, "smooth", 1, 0);
FX_BENCH(smooth_20, "smooth", 20, 0);
FX_BENCH(seamless, "seamless", 5, 0);
FX_BENCH(mosaic, "mosaic", 15, 0);
