/*
 * Draws a picture's caption onto a frame and translates between caption places and their names.
 * drawCaption settles the pixel size, builds the font from it, finds the rectangle to draw in,
 * then paints the text twice, the shadow below and the colour above. The name lookups and the list
 * of named places rest on one table. captionFontNote builds its font with the same helper as the
 * drawing, so it can name the family that Qt puts in place of a missing one.
 */
#include "compose/caption.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <array>
#include <cmath>
#include <utility>

namespace compose {
namespace {

// Point has no entry, so its name comes out empty and no name leads to it. A place added here
// needs the length of placeList raised as well, or the list leaves it out.
constexpr std::array<std::pair<CaptionPlace, std::string_view>, 7> placeNames = {{
    {CaptionPlace::Bottom, "bottom"},
    {CaptionPlace::Top, "top"},
    {CaptionPlace::Centre, "centre"},
    {CaptionPlace::BottomLeft, "bottom-left"},
    {CaptionPlace::BottomRight, "bottom-right"},
    {CaptionPlace::TopLeft, "top-left"},
    {CaptionPlace::TopRight, "top-right"},
}};

const std::array<CaptionPlace, 7> placeList = [] {
    std::array<CaptionPlace, 7> places {};
    for (std::size_t i = 0; i < places.size(); ++i)
        places[i] = placeNames[i].first;
    return places;
}();

Qt::Alignment alignmentOf(CaptionPlace place)
{
    switch (place) {
    case CaptionPlace::Top:
        return Qt::AlignTop | Qt::AlignHCenter;
    case CaptionPlace::Centre:
    case CaptionPlace::Point:
        return Qt::AlignCenter;
    case CaptionPlace::BottomLeft:
        return Qt::AlignBottom | Qt::AlignLeft;
    case CaptionPlace::BottomRight:
        return Qt::AlignBottom | Qt::AlignRight;
    case CaptionPlace::TopLeft:
        return Qt::AlignTop | Qt::AlignLeft;
    case CaptionPlace::TopRight:
        return Qt::AlignTop | Qt::AlignRight;
    case CaptionPlace::Bottom:
        break;
    }
    return Qt::AlignBottom | Qt::AlignHCenter;
}

QFont fontOf(const PictureCaption &caption, double pixelSize)
{
    QFont font;
    if (!caption.font.isEmpty())
        font.setFamily(caption.font);
    // QFont takes only pixel sizes above zero, so a caption scaled down to almost nothing is held
    // at 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

} // namespace

std::string_view captionPlaceName(CaptionPlace place)
{
    for (const auto &[each, name] : placeNames)
        if (each == place)
            return name;
    return {};
}

std::optional<CaptionPlace> captionPlaceNamed(std::string_view name)
{
    for (const auto &[place, each] : placeNames)
        if (each == name)
            return place;
    return std::nullopt;
}

std::span<const CaptionPlace> namedCaptionPlaces()
{
    return placeList;
}

void drawCaption(const PictureCaption &caption, double scale, QImage &frame)
{
    if (caption.text.isEmpty())
        return;
    // The default already follows the frame it is drawn on, so only a chosen size is scaled: size
    // 40 at scale 0.5 gives 20, while size 0 on a frame 1080 high gives 60.
    const double size = caption.size > 0 ? caption.size * scale : frame.height() / 18.0;
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(fontOf(caption, size));
    const int flags = int(alignmentOf(caption.place)) | Qt::TextWordWrap;
    // Named places keep a margin from the edges so that a screen's overscan does not cut them.
    const double margin = frame.height() / 20.0;
    QRectF area = QRectF(frame.rect()).adjusted(margin, margin, -margin, -margin);
    if (caption.place == CaptionPlace::Point) {
        // The text is measured as wrapped to the full frame width, without the margin, and the
        // area becomes just that box around the point. Text of 400 x 60 at (0.5, 0.25) of a 1920 x
        // 1080 frame is centred on (960, 270) and starts at (760, 240).
        const QSizeF text = QFontMetricsF(painter.font())
                                .boundingRect(QRectF(frame.rect()), flags, caption.text)
                                .size();
        const QPointF centre(caption.point.x() * frame.width(), caption.point.y() * frame.height());
        area = QRectF(centre - QPointF(text.width() / 2, text.height() / 2), text);
    }
    // A soft shadow keeps light text readable over light parts of the picture.
    const double offset = std::max(1.0, size / 20);
    // The shadow fades with the text: full alpha 255 gives 153.
    painter.setPen(QColor(0, 0, 0, caption.colour.alpha() * 3 / 5));
    painter.drawText(area.translated(offset, offset), flags, caption.text);
    painter.setPen(caption.colour);
    painter.drawText(area, flags, caption.text);
}

std::optional<QString> captionFontNote(const PictureCaption &caption)
{
    if (caption.text.isEmpty() || caption.font.isEmpty() || QFontDatabase::hasFamily(caption.font))
        return std::nullopt;
    return QStringLiteral("caption font \"%1\" is not installed; drawn in \"%2\"")
        .arg(caption.font, QFontInfo(fontOf(caption, 20)).family());
}

} // namespace compose
