/*
 * Keeps its benchmarks as a table and registers them in a loop while static objects are
 * initialised, before main runs. Each row becomes one benchmark that calls fxbench::benchEntry
 * with the row's text, s and e.
 */
#include "bench/fx/bench_pictures.h"

// Distortion and pattern effects, each at its start position and at the far end of its
// slider (the extra bar in the middle of its range where the entry reads it).
namespace {

struct Row
{
    // Reported as it stands, without the benchEntry prefix that BENCHMARK_CAPTURE adds. It has to
    // tell rows of one effect apart: wings_1_1 and wings_400_150 both run "wings".
    const char *name;
    // Looked up when the benchmark runs, not when it is registered, so a misspelt text shows up
    // only then, as an exception from benchEntry.
    const char *text;
    int s;
    int e;
};

const Row kRows[] = {
    {"fisheye_60", "fisheye", 60, 1},
    {"fisheye_100", "fisheye", 100, 1},
    {"wave_15", "wave", 15, 1},
    {"wave_200", "wave", 200, 1},
    {"wave_extra_15", "wave extra", 15, 1},
    {"wave_inference_1_30", "wave inference", 1, 30},
    {"wave_inference_10_150", "wave inference", 10, 150},
    {"wings_1_1", "wings", 1, 1},
    {"wings_400_150", "wings", 400, 150},
    {"wings_down_400_150", "wings down", 400, 150},
    {"wings_up_400_150", "wings up", 400, 150},
    {"wings_fold_400_150", "wings fold", 400, 150},
    {"wings_touche_400_150", "wings touche", 400, 150},
    {"wings_flyer_400_150", "wings flyer", 400, 150},
    {"wings_flipover_400_150", "wings flipover", 400, 150},
    {"wings_wavy_400_150", "wings wavy", 400, 150},
    {"squeezehor_1", "squeezehor", 1, 0},
    {"squeezehor_270", "squeezehor", 270, 0},
    {"squeezeVert_190", "squeezeVert", 190, 0},
    {"squeezetop_255", "squeezetop", 255, 0},
    {"squeezebottom_255", "squeezebottom", 255, 0},
    {"squeezediamond_255", "squeezediamond", 255, 0},
    {"squeezewaste_255", "squeezewaste", 255, 0},
    {"squeezeround_255", "squeezeround", 255, 0},
    {"squeezeround2_255", "squeezeround2", 255, 0},
    {"splitround_255", "splitround", 255, 0},
    {"splitwaste_255", "splitwaste", 255, 0},
    {"shear_100", "shear", 100, 0},
    {"plasma_1_10", "plasma", 1, 10},
    {"plasma_100_155", "plasma", 100, 155},
    {"mandelbrot_1", "mandelbrot", 1, 0},
    {"mandelbrot_100", "mandelbrot", 100, 0},
    {"julia_1", "julia", 1, 0},
    {"triangles_19", "triangles", 19, 0},
    {"triangles_127", "triangles", 127, 0},
    {"ripple_tooth_100", "ripple tooth", 100, 0},
    {"ripple_random_100", "ripple random", 100, 0},
    {"texturize_tile_3", "texturize tile", 3, 0},
    {"texturize_overlap_100", "texturize overlap", 100, 0},
    {"map_100", "map", 100, 0},
};

// The constant exists for its initialiser, which does the registering. kRows holds only literals
// and is ready before this lambda runs.
const bool kRegistered = [] {
    for (const Row &row : kRows)
        benchmark::RegisterBenchmark(row.name, fxbench::benchEntry, row.text, row.s, row.e)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
