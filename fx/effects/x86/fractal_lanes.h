#pragma once

#include "fx/effects/fractal_kernels.h"

#include <cstring>

// Points iterated side by side, one per lane of a vector of doubles; every lane does exactly
// the plain kernel's arithmetic (IEEE multiplies, adds and compares, no contraction), so the
// lanes and the instruction set change the speed, never a pixel. kVectors vectors of kLanes
// go through each step together: their chains of multiplies and adds are independent, so
// the processor overlaps them. A vector is one register of the instruction set: with more
// lanes in flight than registers hold, every step spills to memory and runs slower than the
// plain kernel. The points of a call go through in groups of kLanes * kVectors. For the
// files built with vector flags only, each of which gets its own copy.
namespace fx {
namespace {

template <int kLanes> struct FractalLanes
{
    typedef double Values __attribute__((vector_size(kLanes * sizeof(double))));
    typedef long long Flags __attribute__((vector_size(kLanes * sizeof(long long))));
};

// For each point from `first` on, the index of the first z whose squared magnitude reached
// 4, or limit when none did within limit steps. Inlined into each caller, which picks how to
// ask whether any lane still runs and how often: where asking costs more than a step, every
// few steps.
template <int kLanes, int kVectors, int kAskEvery, typename AnyLane>
__attribute__((always_inline)) inline void
escapeSteps(const FractalPoints &points, int first, int limit,
            typename FractalLanes<kLanes>::Flags (&steps)[kVectors], AnyLane anyLane)
{
    using Lanes = typename FractalLanes<kLanes>::Values;
    using LaneFlags = typename FractalLanes<kLanes>::Flags;
    Lanes zx[kVectors], zy[kVectors], cx[kVectors], cy[kVectors];
    Lanes a[kVectors] = {};
    Lanes b[kVectors] = {};
    LaneFlags running[kVectors];
    _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
    {
        const int at = first + kLanes * v;
        std::memcpy(&zx[v], points.x + at, sizeof(Lanes));
        std::memcpy(&zy[v], points.y + at, sizeof(Lanes));
        std::memcpy(&cx[v], points.cx + at, sizeof(Lanes));
        std::memcpy(&cy[v], points.cy + at, sizeof(Lanes));
        steps[v] = LaneFlags {};
        running[v] = steps[v] - 1; // all lanes (true is -1)
    }
    for (int k = 0; k <= limit; ++k) {
        // A lane stops counting at its first failed test; what it computes after that is
        // never used.
        LaneFlags anyRunning = {};
        _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
        {
            running[v] &= a[v] + b[v] < 4;
            anyRunning |= running[v];
        }
        if (k % kAskEvery == kAskEvery - 1 && !anyLane(anyRunning))
            break;
        _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
        {
            steps[v] -= running[v];
            a[v] = zx[v] * zx[v];
            b[v] = zy[v] * zy[v];
            const Lanes nextY = 2 * zx[v] * zy[v] + cy[v];
            zx[v] = a[v] - b[v] + cx[v];
            zy[v] = nextY;
        }
    }
    for (LaneFlags &counted : steps)
        counted -= 1;
}

// The steps painted byte by byte, a group of points at a time, up to the count asked for.
template <int kLanes, int kVectors>
void paintPointsLanes(const FractalPoints &points, int limit, int count, std::uint8_t *out)
{
    using LaneFlags = typename FractalLanes<kLanes>::Flags;
    constexpr int kGroup = kLanes * kVectors;
    static_assert(kFractalPoints % kGroup == 0);
    for (int first = 0; first < count; first += kGroup) {
        LaneFlags steps[kVectors];
        // Looking across the lanes one by one costs more than a step: ask every fourth.
        escapeSteps<kLanes, kVectors, 4>(points, first, limit, steps, [](const LaneFlags &flags) {
            bool any = false;
            for (int lane = 0; lane < kLanes; ++lane)
                any = any || flags[lane];
            return any;
        });
        for (int i = 0; i < kGroup && first + i < count; ++i, out += 3) {
            const long long step = steps[i / kLanes][i % kLanes];
            const std::uint8_t *colour = kFractalPalette[step == limit ? 0 : step % 16];
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
        }
    }
}

} // namespace
} // namespace fx
