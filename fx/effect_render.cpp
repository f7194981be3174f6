#include "fx/effect_render.h"

#include "fx/effect_table.h"
#include "imaging/error.h"

namespace fx {

QImage toEffectPicture(const QImage &picture)
{
    // convertToFormat shares when the format already matches; copy() makes it private.
    return picture.convertToFormat(QImage::Format_BGR888).copy();
}

namespace {

// Routines only read the source and map pictures: views through constBits leave the three
// of them sharing one copy of the pixels.
imaging::RowView readOnlyView(const QImage &picture)
{
    return {const_cast<std::uint8_t *>(picture.constBits()), picture.width(), picture.height(),
            picture.bytesPerLine()};
}

} // namespace

EffectRender::EffectRender(const QImage &incoming)
    : source_(incoming.convertToFormat(QImage::Format_BGR888))
    , map_(source_)
    , base_(source_)
{ }

QImage EffectRender::render(int index, int s, int e, imaging::RandomGenerator &random)
{
    if (index < 0 || index >= kEffectCount)
        throw pictoreel::Error("There is no effect number " + std::to_string(index));
    const EffectEntry &entry = effectTable[index];

    // Only the picture the entry writes is made afresh; the routines of the other kind never
    // touch it.
    Pictures pictures {readOnlyView(source_), readOnlyView(map_), {}, {}, &random};
    if (entry.writes == Writes::Target) {
        target_ = QImage(base_.size(), QImage::Format_BGR888);
        target_.fill(Qt::white);
        pictures.target = imaging::rowView(target_);
    } else {
        working_ = base_;
        pictures.working = imaging::rowView(working_);
    }
    entry.routine(pictures, s, e);
    return entry.writes == Writes::Target ? target_ : working_;
}

} // namespace fx
