#pragma once

#include "fx/effect_pictures.h"

#include <QImage>
#include <benchmark/benchmark.h>

// The pictures every effect benchmark works on: 1920 x 1080, 24-bit, with detail in every
// channel, so no routine gets an easy picture.
namespace fxbench {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class FullHdPictures
{
public:
    FullHdPictures();
    fx::Pictures views();
    const QImage &working() const { return working_; }

private:
    QImage source_;
    QImage map_;
    QImage working_;
    QImage target_;
};

// Runs the effect list entry `text` at slider s and extra bar e over and over on the same
// pictures: the routines cost the same whatever the pixels hold.
void benchEntry(benchmark::State &state, const char *text, int s, int e);

} // namespace fxbench
