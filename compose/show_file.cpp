/*
 * Turns a JSON show file into a ShowFile and back, and puts a show's pictures in order. Reading
 * parses the whole document, refuses unknown keys in each object and reports what it refuses
 * through Reader::fail, which throws, so a ShowFile comes back only when all of it was accepted.
 * Writing does the reverse from the fields that are set. Paths are made absolute against the show
 * file's folder on reading and relative to it on writing. Reading only records the sort name; the
 * pictures move when orderShowPictures is called afterwards.
 */
#include "compose/show_file.h"

#include "compose/stream_timing.h"
#include "imaging/capture_time.h"
#include "imaging/error.h"
#include "imaging/natural_order.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace compose {
namespace {

using Json = nlohmann::json;

// The accepted spellings of "fit". The error text in readShowFile repeats them by hand, as it does
// for the containers and sorts below, so a new name has to be added in both places.
constexpr const char *fitNames[] = {"stretch", "topleft", "pad", "pad-blur", "crop"};
constexpr const char *containerNames[] = {"avi", "mp4", "mov", "mkv", "webm"};
constexpr const char *sortNames[] = {"given", "natural", "taken"};
// Beyond this a rectangle's sampling has no precision left.
constexpr double farthest = 1e7;

// Failures name the file and where in it the fault lies.
class Reader
{
public:
    explicit Reader(const QString &fileName)
        : fileName(fileName)
    { }

    // Being noreturn, it lets callers use a value right after its check without an else, as with
    // *easing in motion(). With `where` "picture 3: motion" the message starts "show.json: picture
    // 3: motion: "; an empty `where` leaves only the file name.
    [[noreturn]] void fail(const std::string &where, const std::string &what) const
    {
        throw pictoreel::Error(fileName.toStdString() + ": " + (where.empty() ? "" : where + ": ")
                               + what);
    }

    // Also serves as the type check: the functions that look up keys call it first, so contains()
    // and [] further down work on an object. A misspelt key is an error here instead of being
    // silently ignored.
    void onlyKeys(const Json &object, std::initializer_list<const char *> keys,
                  const std::string &where) const
    {
        if (!object.is_object())
            fail(where, "must be an object");
        for (const auto &[key, value] : object.items()) {
            bool known = false;
            for (const char *each : keys)
                known = known || key == each;
            if (!known)
                fail(where, "unknown key \"" + key + "\"");
        }
    }

    std::int32_t whole(const Json &value, const std::string &key, std::int64_t least,
                       std::int64_t most, const std::string &where = {}) const
    {
        // A number written with a decimal point is refused even when its value is whole: 25
        // passes, 25.0 does not.
        if (!value.is_number_integer())
            fail(where, "\"" + key + "\" must be a whole number");
        // Compared in 64 bits before it is narrowed, so 4294967297 is reported as out of range and
        // not cut down to 1. `most` must itself fit in 32 bits for the cast below to keep the
        // value.
        const std::int64_t number = value.get<std::int64_t>();
        if (number < least || number > most)
            fail(where,
                 "\"" + key + "\" must be from " + std::to_string(least) + " to "
                     + std::to_string(most) + ", not " + std::to_string(number));
        return std::int32_t(number);
    }

    // Zero is refused and `most` itself is allowed. Whole numbers pass too, so 3 is read as 3.0.
    double positive(const Json &value, const std::string &key, double most,
                    const std::string &where = {}) const
    {
        if (!value.is_number() || !(value.get<double>() > 0) || value.get<double>() > most)
            fail(where,
                 "\"" + key + "\" must be a number above 0 and up to "
                     + QString::number(most).toStdString());
        return value.get<double>();
    }

    QString text(const Json &value, const std::string &key, const std::string &where = {}) const
    {
        if (!value.is_string())
            fail(where, "\"" + key + "\" must be a text");
        return QString::fromStdString(value.get<std::string>());
    }

    // The corner may be negative, but the width and height may not be zero or less: [-50, 0, 400,
    // 300] passes and [0, 0, 0, 300] fails. Whether the rectangle lies within the picture is not
    // checked here, as the picture's size is not known.
    QRectF rectangle(const Json &value, const std::string &key, const std::string &where) const
    {
        if (!value.is_array() || value.size() != 4)
            fail(where, "\"" + key + "\" must be [x, y, width, height]");
        double numbers[4];
        for (std::size_t i = 0; i < 4; ++i) {
            if (!value[i].is_number() || !std::isfinite(value[i].get<double>())
                || std::abs(value[i].get<double>()) > farthest)
                fail(where, "\"" + key + "\" must hold four numbers, got " + value.dump());
            numbers[i] = value[i].get<double>();
        }
        if (!(numbers[2] > 0 && numbers[3] > 0))
            fail(where,
                 "\"" + key + "\" must have a positive width and height, got " + value.dump());
        return {numbers[0], numbers[1], numbers[2], numbers[3]};
    }

    // Accepts a bare name, an object with a "name", or an object with "from" and "to". Here
    // `where` is a prefix that is empty or ends in ": ", since "motion" is appended to it;
    // caption() and rectangle() take the complete place instead.
    PictureMotion motion(const Json &value, const std::string &where) const
    {
        PictureMotion motion;
        if (value.is_string()) {
            // The short form sets only the kind; strength and easing keep the defaults of
            // PictureMotion.
            motion.kind = motionKind(value.get<std::string>(), where);
            return motion;
        }
        onlyKeys(value, {"name", "strength", "from", "to", "easing"}, where + "motion");
        // Read before the two object forms part ways, because easing is allowed in both of them.
        if (value.contains("easing")) {
            const std::string name = text(value["easing"], "easing").toStdString();
            const auto easing = easingNamed(name);
            if (!easing)
                fail(where + "motion", "unknown easing \"" + name + "\" (linear, ease-in-out)");
            motion.easing = *easing;
        }
        // One of the two keys is enough to choose this form, so a lone "from" is told that "to" is
        // needed, and not that a name is missing. A strength belongs to named motions only and is
        // refused here.
        if (value.contains("from") || value.contains("to")) {
            if (value.contains("name") || value.contains("strength"))
                fail(where + "motion", "gives either \"from\" and \"to\" or a \"name\"");
            if (!value.contains("from") || !value.contains("to"))
                fail(where + "motion", "needs both \"from\" and \"to\"");
            motion.kind = MotionKind::Rectangles;
            motion.from = rectangle(value["from"], "from", where + "motion");
            motion.to = rectangle(value["to"], "to", where + "motion");
            return motion;
        }
        if (!value.contains("name"))
            fail(where + "motion", "needs a \"name\", or \"from\" and \"to\"");
        motion.kind = motionKind(text(value["name"], "name").toStdString(), where);
        if (value.contains("strength"))
            motion.strength = positive(value["strength"], "strength", 10, where + "motion");
        return motion;
    }

    // Rectangles is refused as a name because a name alone brings no rectangles with it; that kind
    // is set only where "from" and "to" have been read.
    MotionKind motionKind(const std::string &name, const std::string &where) const
    {
        const auto kind = motionNamed(name);
        if (!kind || *kind == MotionKind::Rectangles)
            fail(where + "motion", "unknown motion \"" + name + "\"");
        return *kind;
    }

    // Takes `where` as a prefix, like motion(). A bare name, or an object with only a "kind",
    // leaves both lengths unset, so whoever uses the show has to decide on one.
    FileTransition transition(const Json &value, const std::string &where) const
    {
        FileTransition transition;
        std::string name;
        if (value.is_string()) {
            name = value.get<std::string>();
        } else {
            onlyKeys(value, {"kind", "seconds", "frames"}, where + "transition");
            if (!value.contains("kind"))
                fail(where + "transition", "needs a \"kind\"");
            name = text(value["kind"], "kind").toStdString();
            if (value.contains("seconds") && value.contains("frames"))
                fail(where + "transition", "gives either \"seconds\" or \"frames\"");
            if (value.contains("seconds"))
                transition.seconds
                    = positive(value["seconds"], "seconds", 3600, where + "transition");
            // Zero frames are allowed, while a length in seconds must be above zero.
            if (value.contains("frames"))
                transition.frames
                    = whole(value["frames"], "frames", 0, 1 << 24, where + "transition");
        }
        // Looked up after both forms have filled in `name`, so one check covers the short and the
        // long form.
        const auto kind = transitionNamed(name);
        if (!kind)
            fail(where + "transition", "unknown transition \"" + name + "\"");
        transition.kind = *kind;
        return transition;
    }

    // `where` is the complete place here, such as "picture 2: caption". Keys other than "text" are
    // optional and leave the defaults of PictureCaption in place.
    PictureCaption caption(const Json &value, const std::string &where) const
    {
        onlyKeys(value, {"text", "size", "colour", "position", "font"}, where);
        PictureCaption caption;
        if (!value.contains("text"))
            fail(where, "needs a \"text\"");
        caption.text = text(value["text"], "text", where);
        if (caption.text.isEmpty())
            fail(where, "\"text\" is empty");
        if (value.contains("size"))
            caption.size = positive(value["size"], "size", 4000, where);
        if (value.contains("colour")) {
            const QString name = text(value["colour"], "colour", where);
            // An unreadable colour gives an invalid QColor and no exception, hence the check after
            // it. With eight digits the alpha comes first: #80ff0000 is a half transparent red.
            caption.colour = QColor::fromString(name);
            if (!caption.colour.isValid())
                fail(where,
                     "\"colour\" must be #rrggbb, #aarrggbb or a colour name, not \""
                         + name.toStdString() + "\"");
        }
        if (value.contains("font"))
            caption.font = text(value["font"], "font", where);
        if (value.contains("position"))
            position(value["position"], where, caption);
        return caption;
    }

    // Fills in the caption it is given: a name sets only the place, while a pair sets the place to
    // Point as well as the point. [0.5, 0.9] is accepted, [1.2, 0] is not.
    void position(const Json &value, const std::string &where, PictureCaption &caption) const
    {
        if (value.is_string()) {
            const auto place = captionPlaceNamed(value.get<std::string>());
            if (!place)
                fail(where,
                     "unknown \"position\" \"" + value.get<std::string>()
                         + "\" (bottom, top, centre, bottom-left, bottom-right, top-left, "
                           "top-right, or [x, y])");
            caption.place = *place;
            return;
        }
        const auto fraction = [](const Json &number) {
            return number.is_number() && number.get<double>() >= 0 && number.get<double>() <= 1;
        };
        // The order of the tests matters: value[0] and value[1] may only be touched once the value
        // is known to be an array of two.
        if (!value.is_array() || value.size() != 2 || !fraction(value[0]) || !fraction(value[1]))
            fail(where,
                 "\"position\" must be a place name or [x, y] in fractions of the frame "
                 "from 0 to 1, got "
                     + value.dump());
        caption.place = CaptionPlace::Point;
        caption.point = {value[0].get<double>(), value[1].get<double>()};
    }

    // `index` counts from 0 but messages count from 1, so index 0 is reported as "picture 1".
    // Remarks that do not stop the reading are added to `notes`.
    FilePicture picture(const Json &value, std::size_t index, const QDir &folder,
                        QStringList &notes) const
    {
        const std::string where = "picture " + std::to_string(index + 1);
        onlyKeys(value, {"file", "frames", "seconds", "motion", "transition", "caption"}, where);
        FilePicture picture;
        if (!value.contains("file"))
            fail(where, "needs a \"file\"");
        picture.file = text(value["file"], "file", where);
        if (picture.file.isEmpty())
            fail(where, "\"file\" is empty");
        // An absolute name stays as it is, a relative one is joined to the folder, and ".." is
        // resolved in the text alone: "../a/b.jpg" in /shows becomes /a/b.jpg. The disk is not
        // consulted, so a missing file does not fail here.
        picture.path = QDir::cleanPath(folder.absoluteFilePath(picture.file));
        // Seen from /shows/trip, /shows/a.jpg is "../a.jpg" and gets a note. The picture is still
        // accepted.
        if (folder.relativeFilePath(picture.path).startsWith(QStringLiteral("../")))
            notes << QStringLiteral("%1 (%2) lies outside the show file's folder")
                         .arg(QString::fromStdString(where), picture.file);
        if (value.contains("frames") && value.contains("seconds"))
            fail(where, "gives either \"frames\" or \"seconds\"");
        if (value.contains("frames"))
            picture.frames = whole(value["frames"], "frames", 1, 1 << 30, where);
        if (value.contains("seconds"))
            picture.seconds = positive(value["seconds"], "seconds", 86400, where);
        // The ": " is added because motion() and transition() put their own word straight after
        // the prefix.
        if (value.contains("motion"))
            picture.motion = motion(value["motion"], where + ": ");
        if (value.contains("transition"))
            picture.transition = transition(value["transition"], where + ": ");
        if (value.contains("caption"))
            picture.caption = caption(value["caption"], where + ": caption");
        return picture;
    }

private:
    QString fileName;
};

// Relative paths pass through unchanged. For the folder /shows, /shows/img/a.jpg becomes
// "img/a.jpg" and /pics/a.jpg becomes "../pics/a.jpg".
std::string relativeTo(const QDir &folder, const QString &path)
{
    return (QDir::isAbsolutePath(path) ? folder.relativeFilePath(path) : path).toStdString();
}

// The counterpart of Reader::motion. Rectangles are written without a name or strength, because
// the reader refuses those beside "from" and "to".
Json motionJson(const PictureMotion &motion)
{
    if (motion.kind == MotionKind::Rectangles) {
        const auto rect = [](const QRectF &r) {
            return Json::array({r.x(), r.y(), r.width(), r.height()});
        };
        return {{"from", rect(motion.from)},
                {"to", rect(motion.to)},
                {"easing", std::string(easingName(motion.easing))}};
    }
    Json json = {{"name", std::string(motionName(motion.kind))}, {"strength", motion.strength}};
    // Left out when linear, so a named motion reads back the same only while linear is also the
    // default easing of PictureMotion.
    if (motion.easing != Easing::Linear)
        json["easing"] = std::string(easingName(motion.easing));
    return json;
}

Json captionJson(const PictureCaption &caption)
{
    Json json = {{"text", caption.text.toStdString()}};
    // A size of zero or less means none was set; it has to be left out, since the reader accepts
    // only sizes above zero.
    if (caption.size > 0)
        json["size"] = caption.size;
    // White and, further down, the bottom place are left out as defaults, so they must stay in
    // step with those of PictureCaption. The eight-digit form is used only when needed, as the
    // six-digit one would lose the alpha.
    if (caption.colour != QColor(Qt::white))
        json["colour"]
            = caption.colour.name(caption.colour.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb)
                  .toStdString();
    if (!caption.font.isEmpty())
        json["font"] = caption.font.toStdString();
    if (caption.place == CaptionPlace::Point)
        json["position"] = {caption.point.x(), caption.point.y()};
    else if (caption.place != CaptionPlace::Bottom)
        json["position"] = std::string(captionPlaceName(caption.place));
    return json;
}

// Writes whichever lengths are set. The reader refuses both together, so a transition to be saved
// should carry one at most.
Json transitionJson(const FileTransition &transition)
{
    Json json = {{"kind", std::string(transitionName(transition.kind))}};
    if (transition.seconds)
        json["seconds"] = *transition.seconds;
    if (transition.frames)
        json["frames"] = *transition.frames;
    return json;
}

} // namespace

ShowFile readShowFile(const QString &fileName)
{
    const Reader reader(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        reader.fail({}, "cannot be read: " + file.errorString().toStdString());
    // A show file lists pictures; one of many megabytes is not one.
    if (file.size() > (64 << 20))
        reader.fail({}, "is too large to be a show file");
    const QByteArray bytes = file.readAll();
    Json json;
    // Turns the parser's exception into the error callers expect, keeping its message, which tells
    // where in the text parsing stopped.
    try {
        json = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const Json::parse_error &error) {
        reader.fail({}, std::string("is not a JSON show file: ") + error.what());
    }
    reader.onlyKeys(json,
                    {"fps", "size", "fit", "bits", "codec", "quality", "keyframes", "crf", "preset",
                     "container", "sound", "motion", "transition", "deflicker", "sort", "pictures"},
                    {});
    ShowFile show;
    if (json.contains("fps"))
        show.fps = reader.whole(json["fps"], "fps", minimumFramesPerSecond, maximumFramesPerSecond);
    if (json.contains("size")) {
        const Json &size = json["size"];
        if (!size.is_array() || size.size() != 2)
            reader.fail({}, "\"size\" must be [width, height]");
        show.size = QSize(reader.whole(size[0], "size", 1, 65535),
                          reader.whole(size[1], "size", 1, 65535));
    }
    if (json.contains("fit")) {
        show.fit = reader.text(json["fit"], "fit");
        bool known = false;
        for (const char *name : fitNames)
            known = known || *show.fit == QLatin1String(name);
        if (!known)
            reader.fail({},
                        "unknown fit \"" + show.fit->toStdString()
                            + "\" (stretch, topleft, pad, pad-blur, crop)");
    }
    if (json.contains("bits")) {
        show.bits = reader.whole(json["bits"], "bits", 1, 24);
        // The range check above already refuses 32; this one catches values inside the range that
        // are no valid depth, such as 16.
        if (*show.bits != 1 && *show.bits != 4 && *show.bits != 8 && *show.bits != 24)
            reader.fail({}, "\"bits\" must be 1, 4, 8 or 24");
    }
    if (json.contains("codec"))
        show.codec = reader.text(json["codec"], "codec");
    if (json.contains("quality"))
        show.quality = reader.whole(json["quality"], "quality", 0, 100);
    if (json.contains("keyframes"))
        show.keyframes = reader.whole(json["keyframes"], "keyframes", 0, 1 << 30);
    if (json.contains("crf"))
        show.crf = reader.whole(json["crf"], "crf", 0, 63);
    if (json.contains("preset"))
        show.preset = reader.text(json["preset"], "preset");
    if (json.contains("container")) {
        show.container = reader.text(json["container"], "container");
        bool known = false;
        for (const char *name : containerNames)
            known = known || *show.container == QLatin1String(name);
        if (!known)
            reader.fail({},
                        "unknown container \"" + show.container->toStdString()
                            + "\" (avi, mp4, mov, mkv, webm)");
    }
    // Absolute, so the resolved sound and picture paths do not depend on the working directory
    // later on.
    const QDir folder = QFileInfo(fileName).absoluteDir();
    if (json.contains("sound")) {
        if (!json["sound"].is_array())
            reader.fail({}, "\"sound\" must be a list of files");
        // Set before the loop so that an empty list stays different from a missing key: "sound":
        // [] gives an empty list, no key leaves it unset. The writer keeps that difference.
        show.sound = QStringList();
        for (const Json &file : json["sound"]) {
            const QString name = reader.text(file, "sound");
            const QString path = QDir::cleanPath(folder.absoluteFilePath(name));
            if (folder.relativeFilePath(path).startsWith(QStringLiteral("../")))
                show.notes
                    << QStringLiteral("sound %1 lies outside the show file's folder").arg(name);
            show.sound->append(path);
        }
    }
    if (json.contains("motion"))
        show.motion = reader.motion(json["motion"], {});
    if (json.contains("transition"))
        show.transition = reader.transition(json["transition"], {});
    if (json.contains("deflicker")) {
        const Json &deflicker = json["deflicker"];
        // Booleans are shorthand for the two ends of the range. Only the number is stored, so a
        // file that said true is written back with 1.0.
        if (deflicker.is_boolean())
            show.deflicker = deflicker.get<bool>() ? 1.0 : 0.0;
        else if (deflicker.is_number() && deflicker.get<double>() >= 0
                 && deflicker.get<double>() <= 1)
            show.deflicker = deflicker.get<double>();
        else
            reader.fail({},
                        "\"deflicker\" must be true, false or a strength from 0 to 1, not "
                            + deflicker.dump());
    }
    if (json.contains("sort")) {
        show.sort = reader.text(json["sort"], "sort");
        bool known = false;
        for (const char *name : sortNames)
            known = known || *show.sort == QLatin1String(name);
        if (!known)
            reader.fail(
                {}, "unknown sort \"" + show.sort->toStdString() + "\" (given, natural, taken)");
    }
    if (json.contains("pictures")) {
        if (!json["pictures"].is_array())
            reader.fail({}, "\"pictures\" must be a list");
        for (std::size_t i = 0; i < json["pictures"].size(); ++i)
            show.pictures.push_back(reader.picture(json["pictures"][i], i, folder, show.notes));
    }
    return show;
}

// The notes are not written: they are remarks on one reading, and comparing two shows ignores them
// as well.
void writeShowFile(const QString &fileName, const ShowFile &show)
{
    Json json = Json::object();
    if (show.fps)
        json["fps"] = *show.fps;
    // Two plain numbers in braces become a JSON array, such as [1920, 1080], which is the form the
    // reader asks for.
    if (show.size)
        json["size"] = {show.size->width(), show.size->height()};
    if (show.fit)
        json["fit"] = show.fit->toStdString();
    if (show.bits)
        json["bits"] = *show.bits;
    if (show.codec)
        json["codec"] = show.codec->toStdString();
    if (show.quality)
        json["quality"] = *show.quality;
    if (show.keyframes)
        json["keyframes"] = *show.keyframes;
    if (show.crf)
        json["crf"] = *show.crf;
    if (show.preset)
        json["preset"] = show.preset->toStdString();
    if (show.container)
        json["container"] = show.container->toStdString();
    const QDir folder = QFileInfo(fileName).absoluteDir();
    if (show.sound) {
        json["sound"] = Json::array();
        for (const QString &path : *show.sound)
            json["sound"].push_back(relativeTo(folder, path));
    }
    if (show.motion)
        json["motion"] = motionJson(*show.motion);
    if (show.transition)
        json["transition"] = transitionJson(*show.transition);
    if (show.deflicker)
        json["deflicker"] = *show.deflicker;
    if (show.sort)
        json["sort"] = show.sort->toStdString();
    Json pictures = Json::array();
    for (const FilePicture &picture : show.pictures) {
        // The resolved path is preferred because `file` is relative to the folder the show was
        // read from. Saving into /shows/backup turns /shows/img/a.jpg into "../img/a.jpg", where
        // the old "img/a.jpg" would point to the wrong place.
        const QString path = picture.path.isEmpty() ? picture.file : picture.path;
        Json entry = {{"file",
                       QDir::isAbsolutePath(path) ? folder.relativeFilePath(path).toStdString()
                                                  : path.toStdString()}};
        if (picture.frames)
            entry["frames"] = *picture.frames;
        if (picture.seconds)
            entry["seconds"] = *picture.seconds;
        if (picture.motion)
            entry["motion"] = motionJson(*picture.motion);
        if (picture.transition)
            entry["transition"] = transitionJson(*picture.transition);
        if (picture.caption)
            entry["caption"] = captionJson(*picture.caption);
        pictures.push_back(entry);
    }
    json["pictures"] = pictures;

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the earlier show file as it was.
    QSaveFile file(fileName);
    const std::string text = json.dump(2) + "\n";
    // The steps run in this order and stop at the first failure, so a short write never reaches
    // commit.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw pictoreel::Error(QStringLiteral("%1 cannot be written: %2")
                                   .arg(fileName, file.errorString())
                                   .toStdString());
}

// An unset sort equals neither name, so it falls through like "given". Both orders go by `path`,
// which therefore has to be filled in beforehand.
void orderShowPictures(ShowFile &show)
{
    if (show.sort == QLatin1String("natural")) {
        // Stable, so pictures that compare equal, such as one file listed twice with different
        // captions, keep their given order.
        std::stable_sort(show.pictures.begin(), show.pictures.end(),
                         [](const FilePicture &a, const FilePicture &b) {
                             return imaging::naturalLess(a.path, b.path);
                         });
    } else if (show.sort == QLatin1String("taken")) {
        // `times` and `names` run parallel to show.pictures: entry k of each belongs to picture k,
        // and pictures without a time keep an empty entry so that the positions still match.
        std::vector<std::optional<imaging::CaptureTime>> times;
        QStringList names;
        for (const FilePicture &picture : show.pictures) {
            times.push_back(imaging::pictureCaptureTime(picture.path));
            names.append(picture.path);
        }
        // The returned positions refer to the old order, so the result is built in a second list.
        // Positions 2, 0, 1 put the third picture first; each position must occur exactly once or
        // pictures would be lost or doubled.
        std::vector<FilePicture> ordered;
        for (const std::size_t k : imaging::captureOrder(times, names))
            ordered.push_back(show.pictures[k]);
        show.pictures = std::move(ordered);
    }
}

} // namespace compose
