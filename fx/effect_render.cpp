#include "fx/effect_render.h"

#include "fx/effect_table.h"
#include "imaging/error.h"

namespace fx {

QImage toEffectPicture(const QImage &picture)
{
    // convertToFormat shares when the format already matches; copy() makes it private.
    return picture.convertToFormat(QImage::Format_BGR888).copy();
}

EffectRender::EffectRender(const QImage &incoming)
    : source_(toEffectPicture(incoming))
    , map_(toEffectPicture(incoming))
    , base_(toEffectPicture(incoming))
{ }

QImage EffectRender::render(int index, int s, int e, imaging::RandomGenerator &random)
{
    if (index < 0 || index >= kEffectCount)
        throw pictoreel::Error("There is no effect number " + std::to_string(index));
    const EffectEntry &entry = effectTable[index];

    working_ = base_;
    target_ = QImage(base_.size(), QImage::Format_BGR888);
    target_.fill(Qt::white);

    const Pictures pictures {imaging::rowView(source_), imaging::rowView(map_),
                             imaging::rowView(working_), imaging::rowView(target_), &random};
    entry.routine(pictures, s, e);
    return entry.writes == Writes::Target ? target_ : working_;
}

} // namespace fx
