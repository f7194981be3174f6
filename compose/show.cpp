/*
 * Turns the motion and transition settings of a picture list into names, concrete kinds and the
 * rectangle to show on each frame. resolveMotion() is called first and settles Random and Auto
 * into a path between two rectangles; rectangleAt() then gives the view for any frame of that
 * path. Random choices come from the entry's place alone, with no state kept between calls. The
 * name tables serve lookups in both directions, and the order of the kind lists matters to the
 * random choices.
 */
#include "compose/show.h"

#include <array>
#include <cmath>
#include <utility>

namespace compose {
namespace {

// The array size must match the number of rows. A spare slot would be value-initialised, and an
// empty name would then be found as None.
constexpr std::array<std::pair<MotionKind, std::string_view>, 10> motionNames = {{
    {MotionKind::None, "none"},
    {MotionKind::ZoomIn, "zoom-in"},
    {MotionKind::ZoomOut, "zoom-out"},
    {MotionKind::PanLeft, "pan-left"},
    {MotionKind::PanRight, "pan-right"},
    {MotionKind::PanUp, "pan-up"},
    {MotionKind::PanDown, "pan-down"},
    {MotionKind::Auto, "auto"},
    {MotionKind::Random, "random"},
    {MotionKind::Rectangles, "rectangles"},
}};

// resolveMotion() picks Random from positions 1 to 6, so the six zooms and pans must stay together
// right after None, with Auto and Random behind them.
constexpr std::array<MotionKind, 9> readyMade = {
    MotionKind::None,    MotionKind::ZoomIn,   MotionKind::ZoomOut,
    MotionKind::PanLeft, MotionKind::PanRight, MotionKind::PanUp,
    MotionKind::PanDown, MotionKind::Auto,     MotionKind::Random,
};

// Cut must stay first and Random last: resolveTransition() leaves out exactly these two ends.
constexpr std::array<std::pair<TransitionKind, std::string_view>, 13> transitionNames = {{
    {TransitionKind::Cut, "cut"},
    {TransitionKind::Crossfade, "crossfade"},
    {TransitionKind::FadeBlack, "fade-black"},
    {TransitionKind::FadeWhite, "fade-white"},
    {TransitionKind::WipeLeft, "wipe-left"},
    {TransitionKind::WipeRight, "wipe-right"},
    {TransitionKind::WipeUp, "wipe-up"},
    {TransitionKind::WipeDown, "wipe-down"},
    {TransitionKind::SlideLeft, "slide-left"},
    {TransitionKind::SlideRight, "slide-right"},
    {TransitionKind::SlideUp, "slide-up"},
    {TransitionKind::SlideDown, "slide-down"},
    {TransitionKind::Random, "random"},
}};

// Built from the name table, so both keep the same order and a kind is added in one place.
const std::array<TransitionKind, 13> transitionList = [] {
    std::array<TransitionKind, 13> kinds {};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = transitionNames[i].first;
    return kinds;
}();

template <typename Kind, std::size_t N>
std::string_view nameIn(const std::array<std::pair<Kind, std::string_view>, N> &names, Kind kind)
{
    for (const auto &[each, name] : names)
        if (each == kind)
            return name;
    // A kind without a row gives an empty view rather than an error.
    return {};
}

template <typename Kind, std::size_t N>
std::optional<Kind> kindIn(const std::array<std::pair<Kind, std::string_view>, N> &names,
                           std::string_view name)
{
    // The comparison is exact, so "Zoom-In" is not found.
    for (const auto &[kind, each] : names)
        if (each == name)
            return kind;
    return std::nullopt;
}

// A choice among `n` that depends only on the entry: two steps of the program's generator
// started from the entry, so a show chooses the same way in every run and every process.
int choiceFor(int entry, int n)
{
    // The arithmetic relies on unsigned 32-bit wrapping. Entry 0 gives 1, then 134775814; entry 1
    // ends at 3698175007.
    std::uint32_t seed = std::uint32_t(entry);
    for (int step = 0; step < 2; ++step)
        seed = seed * 134775813u + 1u;
    // Taking the top half of the product scales the seed to 0 to n - 1 without a remainder. With n
    // = 6, entry 0 gives 0 and entry 1 gives 5.
    return int((std::uint64_t(seed) * std::uint64_t(n)) >> 32);
}

// The largest rectangle of the frame's shape centred on the picture.
QRectF coveringRectangle(QSizeF picture, QSizeF frame)
{
    // A picture wider in shape than the frame keeps its full height, any other its full width. For
    // a 4000 x 3000 picture in a 1920 x 1080 frame this gives 4000 x 2250 at (0, 375).
    const double frameShape = frame.width() / frame.height();
    QSizeF size = picture.width() / picture.height() > frameShape
        ? QSizeF(picture.height() * frameShape, picture.height())
        : QSizeF(picture.width(), picture.width() / frameShape);
    return {QPointF((picture.width() - size.width()) / 2, (picture.height() - size.height()) / 2),
            size};
}

QRectF scaledAboutCentre(const QRectF &rectangle, double factor)
{
    const QSizeF size = rectangle.size() * factor;
    return {rectangle.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

// A view 1 / (1 + strength) the covering one, travelling from one edge of the picture to the
// other along one axis and centred on the other.
MotionPath pan(MotionKind kind, QSizeF picture, const QRectF &covering, double strength)
{
    // With strength 0.2, a covering rectangle of 4000 x 2250 gives a view of about 3333 x 1875. On
    // a picture 4000 wide its left edge can then travel from 0 to about 667.
    const QRectF view = scaledAboutCentre(covering, 1 / (1 + strength));
    const double lastLeft = picture.width() - view.width();
    const double lastTop = picture.height() - view.height();
    const auto at
        = [&](double left, double top) { return QRectF(QPointF(left, top), view.size()); };
    switch (kind) {
    case MotionKind::PanLeft: // the picture moves left: the view travels right over it
        return {at(0, view.top()), at(lastLeft, view.top())};
    case MotionKind::PanRight:
        return {at(lastLeft, view.top()), at(0, view.top())};
    case MotionKind::PanUp:
        return {at(view.left(), 0), at(view.left(), lastTop)};
    // Stands for PanDown, as resolveMotion() handles the zooms itself and has replaced Auto and
    // Random by now.
    default:
        return {at(view.left(), lastTop), at(view.left(), 0)};
    }
}

// Portraits (taller than wide) pan upright, panoramas (twice as wide as high or more)
// sideways, the others zoom; in turn one way and the other from entry to entry.
MotionKind autoKind(QSizeF picture, int entry)
{
    // A square picture has shape 1 and so zooms, while 3000 x 1500 has shape 2 and already pans
    // sideways.
    const double shape = picture.width() / picture.height();
    const bool even = entry % 2 == 0;
    if (shape < 1)
        return even ? MotionKind::PanUp : MotionKind::PanDown;
    if (shape >= 2)
        return even ? MotionKind::PanLeft : MotionKind::PanRight;
    return even ? MotionKind::ZoomIn : MotionKind::ZoomOut;
}

} // namespace

std::string_view motionName(MotionKind kind)
{
    return nameIn(motionNames, kind);
}

std::optional<MotionKind> motionNamed(std::string_view name)
{
    return kindIn(motionNames, name);
}

std::span<const MotionKind> readyMadeMotions()
{
    return readyMade;
}

std::string_view transitionName(TransitionKind kind)
{
    return nameIn(transitionNames, kind);
}

std::optional<TransitionKind> transitionNamed(std::string_view name)
{
    return kindIn(transitionNames, name);
}

std::span<const TransitionKind> transitionKinds()
{
    return transitionList;
}

std::string_view easingName(Easing easing)
{
    // Any value but Linear gets the second name, so a new easing needs a case here and in
    // easingNamed().
    return easing == Easing::Linear ? "linear" : "ease-in-out";
}

std::optional<Easing> easingNamed(std::string_view name)
{
    if (name == "linear")
        return Easing::Linear;
    if (name == "ease-in-out")
        return Easing::EaseInOut;
    return std::nullopt;
}

std::optional<MotionPath> resolveMotion(const PictureMotion &motion, QSize picture, QSize frame,
                                        int entry)
{
    // Refusing empty sizes here also keeps the shape divisions below away from a zero height.
    if (motion.kind == MotionKind::None || picture.isEmpty() || frame.isEmpty())
        return std::nullopt;
    // Given rectangles are passed on as they are, neither fitted to the frame's shape nor clipped
    // to the picture.
    if (motion.kind == MotionKind::Rectangles)
        return MotionPath {motion.from, motion.to, motion.easing};
    MotionKind kind = motion.kind;
    // Adding 1 skips None. Entry 0 gets position 1, ZoomIn, and entry 1 position 6, PanDown.
    if (kind == MotionKind::Random)
        kind = readyMade[std::size_t(1 + choiceFor(entry, 6))];
    else if (kind == MotionKind::Auto)
        kind = autoKind(picture, entry);
    const QRectF covering = coveringRectangle(picture, frame);
    MotionPath path;
    if (kind == MotionKind::ZoomIn || kind == MotionKind::ZoomOut) {
        const QRectF near = scaledAboutCentre(covering, 1 / (1 + motion.strength));
        path = kind == MotionKind::ZoomIn ? MotionPath {covering, near}
                                          : MotionPath {near, covering};
    } else {
        path = pan(kind, picture, covering, motion.strength);
    }
    path.easing = motion.easing;
    return path;
}

QRectF rectangleAt(const MotionPath &path, int index, int count)
{
    // The ends are returned untouched, free of rounding. A single frame shows `from`, and count -
    // 1 is at least 2 by the time it divides.
    if (index <= 0 || count <= 1)
        return path.from;
    if (index >= count - 1)
        return path.to;
    double t = double(index) / double(count - 1);
    // Slow at both ends and symmetrical about the middle: 0.25 becomes about 0.156, while 0.5
    // stays 0.5.
    if (path.easing == Easing::EaseInOut)
        t = t * t * (3 - 2 * t);
    const QPointF centre = path.from.center() + (path.to.center() - path.from.center()) * t;
    // The size changes by the same ratio on each step of t, which makes a zoom look even: from 400
    // to 100 wide, halfway is 200, not 250. The starting width and height must not be zero, as
    // both are divisors.
    const double width = path.from.width() * std::pow(path.to.width() / path.from.width(), t);
    const double height = path.from.height() * std::pow(path.to.height() / path.from.height(), t);
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

TransitionKind resolveTransition(TransitionKind kind, int entry)
{
    // Of the 13 kinds 11 remain, at positions 1 to 11. Entry 0 gives Crossfade and entry 1 gives
    // position 10, SlideUp.
    if (kind != TransitionKind::Random)
        return kind;
    // Any kind but a cut or another random choice.
    return transitionList[std::size_t(1 + choiceFor(entry, int(transitionList.size()) - 2))];
}

} // namespace compose
