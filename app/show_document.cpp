/*
 * Translates between the window's state and a show file. One direction collects settings and list
 * entries into a show; the other copies the show's values into the settings and works out each
 * picture's time and own show. Most values are optional, and an absent one generally leaves the
 * setting as it was. Pictures with a show of their own fall back on the settings, so the show's
 * settings have to be applied before these are worked out.
 */
#include "app/show_document.h"

#include "compose/composition.h"
#include "compose/stream_timing.h"
#include "compose/timing.h"
#include "imaging/capture_time.h"
#include "imaging/error.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace {

using compose::KeepProportions;

// Without stretching, the proportions do not matter and are not recorded. applyShowSettings()
// reads the same words back, so a new one has to be added in both places.
QString fitName(const compose::ProprietesAvi &settings)
{
    if (!settings.StretchToFrame)
        return QStringLiteral("topleft");
    switch (settings.Proportions) {
    case KeepProportions::Bars:
        return QStringLiteral("pad");
    case KeepProportions::BlurredBars:
        return QStringLiteral("pad-blur");
    case KeepProportions::Crop:
        return QStringLiteral("crop");
    case KeepProportions::No:
        break;
    }
    return QStringLiteral("stretch");
}

// Whether the pictures are in the order their photos were taken, as a show file sorted by
// that would put them, and at least one of them knows when it was taken.
bool inCaptureOrder(const compose::ShowFile &show)
{
    // With no capture time at all, an unchanged order would prove nothing. The search stops at the
    // first picture that has one.
    const bool anyTaken = std::any_of(
        show.pictures.begin(), show.pictures.end(), [](const compose::FilePicture &picture) {
            return imaging::pictureCaptureTime(picture.path).has_value();
        });
    if (!anyTaken)
        return false;
    // A copy is sorted, so the show keeps its order; only the picture lists are compared
    // afterwards, as the sort field now differs.
    compose::ShowFile sorted = show;
    sorted.sort = QStringLiteral("taken");
    compose::orderShowPictures(sorted);
    return sorted.pictures == show.pictures;
}

} // namespace

compose::ShowFile showOfWindow(const PictureList &list, const compose::ProprietesAvi &settings)
{
    compose::ShowFile show;
    show.fps = settings.FramesPerSecond;
    // A size is recorded only when both sides are set; otherwise the show names none.
    if (settings.AviWidth > 0 && settings.AviHeight > 0)
        show.size = QSize(settings.AviWidth, settings.AviHeight);
    show.fit = fitName(settings);
    show.bits = settings.PixelBits;
    compose::PictureMotion motion;
    motion.kind = settings.Motion;
    motion.strength = settings.MotionStrength;
    show.motion = motion;
    // The general transition is stored by its length in seconds, with the frames left unset; a
    // picture's own transition below does the reverse.
    show.transition = compose::FileTransition {settings.Transition, settings.TransitionSeconds, {}};
    QStringList sound = settings.SoundFiles;
    // The wave file goes to the front, where applyShowSettings() looks for it: a.wav with b.wav
    // and c.wav is saved as a, b, c.
    if (!settings.WaveFile.isEmpty())
        sound.prepend(settings.WaveFile);
    if (!sound.isEmpty())
        show.sound = sound;

    for (int entry = 0; entry < list.size(); ++entry) {
        const std::optional<std::pair<QString, int>> file = list.fileOf(entry);
        // Tested before later frames are skipped, so a kept picture anywhere in the list stops the
        // whole save.
        if (!file)
            throw pictoreel::Error(
                QStringLiteral("%1 has no picture file of its own: save it as a "
                               "picture and add that file before saving the show")
                    .arg(list.name(entry))
                    .toStdString());
        // The other pictures of a file of several (a GIF's frames) come with its first.
        if (file->second > 0)
            continue;
        compose::FilePicture picture;
        picture.path = file->first;
        picture.file = file->first;
        picture.frames = list.count(entry);
        if (const auto &own = list.OwnShows()[size_t(entry)]) {
            picture.motion = own->motion;
            picture.transition
                = compose::FileTransition {own->transition.kind, {}, own->transition.frames};
            // An empty caption is left out, so reading the show back does not take it for a choice
            // of the picture.
            if (!own->caption.text.isEmpty())
                picture.caption = own->caption;
        }
        show.pictures.push_back(picture);
    }
    if (settings.Deflicker > 0)
        show.deflicker = settings.Deflicker;
    // Has to follow the loop, since it compares the finished picture list.
    if (inCaptureOrder(show))
        show.sort = QStringLiteral("taken");
    return show;
}

void applyShowSettings(const compose::ShowFile &show, compose::ProprietesAvi &settings)
{
    if (show.fps)
        settings.FramesPerSecond = *show.fps;
    if (show.size) {
        settings.AviWidth = show.size->width();
        settings.AviHeight = show.size->height();
    }
    if (show.fit) {
        // "topleft" also sets the proportions to No, and so does any word not listed here, which
        // then means plain stretching.
        settings.StretchToFrame = *show.fit != QLatin1String("topleft");
        settings.Proportions = *show.fit == QLatin1String("pad") ? KeepProportions::Bars
            : *show.fit == QLatin1String("pad-blur")             ? KeepProportions::BlurredBars
            : *show.fit == QLatin1String("crop")                 ? KeepProportions::Crop
                                                                 : KeepProportions::No;
    }
    if (show.bits)
        settings.PixelBits = *show.bits;
    // A show-wide motion of the kind Rectangles leaves both motion settings untouched; ownShowOf()
    // takes any kind for a single picture.
    if (show.motion && show.motion->kind != compose::MotionKind::Rectangles) {
        settings.Motion = show.motion->kind;
        settings.MotionStrength = show.motion->strength;
    }
    if (show.transition) {
        settings.Transition = show.transition->kind;
        // A transition given without seconds changes the kind and keeps the length already set.
        if (show.transition->seconds)
            settings.TransitionSeconds = *show.transition->seconds;
    }
    // A show that does not deflicker says nothing of it.
    settings.Deflicker = show.deflicker.value_or(0);
    if (show.sound) {
        // With a sound list that is present but empty, value(0) and mid(1) give empty results, so
        // both settings are cleared. A show without the list leaves them alone.
        settings.WaveFile = show.sound->value(0);
        settings.SoundFiles = show.sound->mid(1);
    }
}

std::optional<std::int64_t> timeOf(const compose::FilePicture &picture)
{
    // A frame count takes precedence over seconds, so a picture having both yields no time here.
    if (picture.frames || !picture.seconds)
        return std::nullopt;
    // In microseconds, rounded to a whole number: 2.5 s gives 2,500,000. The cap is applied before
    // the conversion, as a double too large for 64 bits has no defined result.
    return std::int64_t(std::nearbyint(std::min(*picture.seconds * 1e6, 1e15)));
}

std::optional<compose::PictureShow> ownShowOf(const compose::FilePicture &picture,
                                              const compose::ProprietesAvi &settings)
{
    // Nothing of its own means that the picture follows the settings, also when these change
    // later.
    if (!picture.motion && !picture.transition && !picture.caption)
        return std::nullopt;
    // Starting from the settings means a picture that names only a caption still gets their motion
    // and transition.
    compose::PictureShow show = compose::settingsShow(settings);
    if (picture.motion)
        show.motion = *picture.motion;
    if (picture.transition) {
        const compose::FileTransition &own = *picture.transition;
        // The length is the picture's own frames if given, else its seconds, else the settings'
        // seconds; the latter two are turned into frames at the settings' rate.
        show.transition = {
            own.kind,
            own.frames ? *own.frames
                       : compose::transitionFrames(own.seconds.value_or(settings.TransitionSeconds),
                                                   settings.FramesPerSecond)};
        // A cut takes the default transition, dropping whatever length was worked out above.
        if (own.kind == compose::TransitionKind::Cut)
            show.transition = {};
    }
    if (picture.caption)
        show.caption = *picture.caption;
    return show;
}
