#pragma once

#include "compose/caption.h"

#include <QRectF>
#include <QSize>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace compose {

// How a picture moves while it is shown. None places it as the settings say; the ready-made
// kinds are worked out from the picture's and the frame's shapes (resolveMotion); Rectangles
// goes from `from` to `to`.
enum class MotionKind {
    None,
    ZoomIn,
    ZoomOut,
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    Auto,
    Random,
    Rectangles
};

enum class Easing { Linear, EaseInOut };

constexpr double defaultMotionStrength = 0.2;

struct PictureMotion
{
    MotionKind kind = MotionKind::None;
    // How far a ready-made motion zooms or pans: the view's size changes by this fraction.
    double strength = defaultMotionStrength;
    QRectF from; // Rectangles only: in the picture's upright pixels, fractional
    QRectF to;
    Easing easing = Easing::Linear;

    bool operator==(const PictureMotion &) const = default;
};

// The two rectangles that one moving picture goes between.
struct MotionPath
{
    QRectF from;
    QRectF to;
    Easing easing = Easing::Linear;
};

enum class TransitionKind {
    Cut,
    Crossfade,
    FadeBlack,
    FadeWhite,
    WipeLeft,
    WipeRight,
    WipeUp,
    WipeDown,
    SlideLeft,
    SlideRight,
    SlideUp,
    SlideDown,
    Random
};

// The transition from a picture to the next one: its last `frames` frames overlap the next
// picture's first ones. A cut has no frames.
struct PictureTransition
{
    TransitionKind kind = TransitionKind::Cut;
    std::int32_t frames = 0;

    bool operator==(const PictureTransition &) const = default;
};

// What one entry of the picture list does in the show.
struct PictureShow
{
    PictureMotion motion;
    PictureTransition transition;
    PictureCaption caption;

    bool operator==(const PictureShow &) const = default;
};

// The names used on the command line, in show files and in the window ("zoom-in",
// "crossfade"...). Lookups give nothing for an unknown name.
std::string_view motionName(MotionKind kind); // Rectangles has none of its own: "rectangles"
std::optional<MotionKind> motionNamed(std::string_view name);
std::span<const MotionKind> readyMadeMotions(); // None first, Rectangles not among them
std::string_view transitionName(TransitionKind kind);
std::optional<TransitionKind> transitionNamed(std::string_view name);
std::span<const TransitionKind> transitionKinds();
std::string_view easingName(Easing easing);
std::optional<Easing> easingNamed(std::string_view name);

// The path of a picture of the given upright size in a frame of the given size, or nothing
// when it does not move. The ready-made ones work on the largest rectangle of the frame's
// shape centred on the picture: zooms go between it and 1 / (1 + strength) of it about the
// centre; pans move a view of that smaller size from one edge of the picture to the other
// (pan-left: the picture moves left, the view travels right). Auto pans portraits upright
// and panoramas (twice as wide as high) sideways and zooms the others, alternating direction
// by `entry` (the picture's place in the list); Random picks from `entry` too, so the same
// show always moves the same way.
std::optional<MotionPath> resolveMotion(const PictureMotion &motion, QSize picture, QSize frame,
                                        int entry);

// The rectangle shown on frame `index` of `count`: exactly `from` on the first and `to` on the
// last, the centre moving linearly and the size geometrically in between (after easing).
QRectF rectangleAt(const MotionPath &path, int index, int count);

// A transition's kind with Random chosen from `entry` (the outgoing picture's place).
TransitionKind resolveTransition(TransitionKind kind, int entry);

} // namespace compose
