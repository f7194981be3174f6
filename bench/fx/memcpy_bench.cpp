#include "bench/fx/bench_pictures.h"

#include <cstring>
#include <vector>

// The memory-bandwidth limit that every effect is measured against: one copy of the picture.
static void BM_memcpy(benchmark::State &state)
{
    const std::size_t bytes = std::size_t {3} * fxbench::kWidth * fxbench::kHeight;
    std::vector<std::uint8_t> from(bytes, 1);
    std::vector<std::uint8_t> to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_memcpy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
