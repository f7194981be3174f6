#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <optional>
#include <span>
#include <string_view>

namespace compose {

// Where a caption sits in the frame: a named place along the edges or the middle, or the
// point its text is centred on, as fractions (0 - 1) of the frame's width and height.
enum class CaptionPlace { Bottom, Top, Centre, BottomLeft, BottomRight, TopLeft, TopRight, Point };

// Text drawn over a picture, fixed in the frame however the picture moves. No text, no caption.
struct PictureCaption
{
    QString text;
    double size = 0; // the font's pixel size at the video's frame size; 0: a 18th of its height
    QColor colour = Qt::white;
    QString font; // a font family; empty: the system's usual font
    CaptionPlace place = CaptionPlace::Bottom;
    QPointF point; // Point only

    bool operator==(const PictureCaption &) const = default;
};

std::string_view captionPlaceName(CaptionPlace place); // "bottom", "top-left"...; Point: ""
std::optional<CaptionPlace> captionPlaceNamed(std::string_view name); // named places only
std::span<const CaptionPlace> namedCaptionPlaces();

// Draws the caption onto a Format_BGR888 frame, its size scaled by `scale` (a frame drawn
// smaller than the video's). Needs a QGuiApplication for its fonts.
void drawCaption(const PictureCaption &caption, double scale, QImage &frame);

// Said when the caption's font is not installed and another one draws it; nothing otherwise.
std::optional<QString> captionFontNote(const PictureCaption &caption);

} // namespace compose
