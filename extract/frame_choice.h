#pragma once

#include "extract/frame_clock.h"

#include <QString>

#include <vector>

// Which frames of a range an extraction writes, shared by the extractor dialog and the
// command line. A range is frames first .. end - 1; every failure throws pictoreel::Error
// naming the argument.

// first, first + n, first + 2n ... below end. n must be 1 or more.
std::vector<int> everyNthFrame(int first, int end, int n);

// The frame on screen at the range's first frame's start and every `seconds` after it,
// below end; a frame is taken once even when the step is shorter than a frame.
std::vector<int> framesEverySeconds(const FrameClock &clock, int first, int end, double seconds);

// One entry of an --at list: a bare whole number is a frame number; a value with a colon
// ("0:01.5", "00:02:03.250") or ending in "s" ("2.5s") is a time.
struct FrameOrTime
{
    bool isTime = false;
    int frame = 0;
    double seconds = 0;
    QString text; // as written, for messages
};

std::vector<FrameOrTime> parseFrameList(const QString &list);

// The listed frames in the order given; each must lie within the range.
std::vector<int> framesAt(const FrameClock &clock, int first, int end,
                          const std::vector<FrameOrTime> &list);

// "hh-mm-ss.mmm", the time of a frame in a file name ("00-01-02.500").
QString fileNameTime(double seconds);
