/*
 * Registers the fx subcommand and, once CLI11 calls back, turns its parsed values into one
 * rendered picture. The values travel in a shared FxOptions: the effect is looked up first,
 * because its table entry supplies the ranges and defaults of both bars, and the output type is
 * settled before the input is read. The picture then goes through fx::EffectRender to the writer
 * chosen by the output's suffix. Arguments found bad here end in refuse() with exit 2, while an
 * input without a picture or a failed PNG save throws pictoreel::Error.
 */
#include "cli/fx_command.h"

#include "fx/effect_render.h"
#include "fx/effect_table.h"
#include "imaging/error.h"
#include "imaging/picture_reader.h"
#include "imaging/picture_writer.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Filled by CLI11 while parsing. An empty slider or extra means the option was not given, so its
// default can be taken from the effect chosen.
struct FxOptions
{
    std::string effect;
    std::optional<int> slider;
    std::optional<int> extra;
    std::string input;
    std::string output;
};

// Bad arguments: said on stderr, exit 2.
[[noreturn]] void refuse(const std::string &message)
{
    // Printed here because main returns a RuntimeError's exit code without printing anything.
    std::cerr << "pictoreel-cli fx: " << message << '\n';
    throw CLI::RuntimeError(2);
}

// The list text, or the index 0 .. 52.
int effectIndex(const std::string &effect)
{
    // The list text is tried first, so it wins over reading the same argument as a number.
    const int byText = fx::findEffect(effect);
    if (byText >= 0)
        return byText;
    // toInt returns 0 for text that is no number, and 0 is a valid index: without the flag a
    // misspelt name would select effect 0.
    bool isNumber = false;
    const int index = QString::fromStdString(effect).toInt(&isNumber);
    if (isNumber && index >= 0 && index < fx::kEffectCount)
        return index;
    refuse("unknown effect \"" + effect + "\": give its list text or its index 0 to "
           + std::to_string(fx::kEffectCount - 1) + " (see --help)");
}

// Both ends of the range are allowed: with 1 to 10, position 10 passes and 11 is refused. The
// fallback goes through the same check as a given value.
int positionInRange(const char *control, std::optional<int> given, int fallback, int minimum,
                    int maximum, const char *effect)
{
    const int value = given.value_or(fallback);
    if (value < minimum || value > maximum)
        refuse(std::string(control) + " " + std::to_string(value) + " is outside " + effect
               + "'s range " + std::to_string(minimum) + " to " + std::to_string(maximum));
    return value;
}

enum class OutputType { Bmp, Jpeg, Png };

// Goes by the text after the last dot, in any case: "a.b.JPG" is a JPEG. A name without a dot has
// an empty suffix and is refused.
OutputType outputType(const std::string &output)
{
    const QString suffix = QFileInfo(QString::fromStdString(output)).suffix().toLower();
    if (suffix == "bmp")
        return OutputType::Bmp;
    if (suffix == "jpg" || suffix == "jpeg")
        return OutputType::Jpeg;
    if (suffix == "png")
        return OutputType::Png;
    refuse("OUT must end in .bmp, .jpg or .png: " + output);
}

// The first picture of the file (a GIF's first frame), as "Add Images" would list it.
QImage readFirstPicture(const std::string &input)
{
    const std::vector<imaging::NamedPicture> pictures
        = imaging::readPictureFile(QString::fromStdString(input));
    // Checked before front(), which is undefined on an empty vector.
    if (pictures.empty())
        throw pictoreel::Error("No picture in " + input);
    return pictures.front().picture;
}

void writePng(const QImage &picture, const QString &output)
{
    // Written beside the output and renamed into place only once complete.
    QSaveFile file(output);
    QImageWriter writer(&file, "png");
    // The order matters: the file must be open before the writer uses it, and commit() runs only
    // after a complete write. If a step fails, the file is dropped uncommitted and an existing
    // output stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(picture) || !file.commit())
        throw pictoreel::Error(imaging::savingErrorText);
}

void writePicture(const QImage &picture, const std::string &output, OutputType type)
{
    const QString name = QString::fromStdString(output);
    // There is no default case, so a new OutputType without a case here would write nothing.
    switch (type) {
    case OutputType::Bmp:
        imaging::saveAsBmp(picture, name);
        break;
    case OutputType::Jpeg:
        imaging::saveAsJpeg(picture, name);
        break;
    case OutputType::Png:
        writePng(picture, name);
        break;
    }
}

void applyEffect(const FxOptions &options)
{
    const int index = effectIndex(options.effect);
    const fx::EffectEntry &entry = fx::effectTable[index];
    const int s = positionInRange("--slider", options.slider, entry.sliderStart, entry.sliderMin,
                                  entry.sliderMax, entry.text);
    // The extra bar starts at 1 and is moved into the entry's range, as on selection.
    const int e = positionInRange("--extra", options.extra, std::max(1, entry.extraMin),
                                  entry.extraMin, entry.extraMax, entry.text);
    // Settled before the input is read, so a bad OUT name costs no decoding or rendering.
    const OutputType type = outputType(options.output);

    fx::EffectRender render(readFirstPicture(options.input));
    writePicture(render.render(index, s, e), options.output, type);
}

// Built from the table that applyEffect() checks against, so the slider ranges in the help match
// those accepted.
std::string effectList()
{
    std::string list = "Effects (index, list text, slider range and start):\n";
    for (int i = 0; i < fx::kEffectCount; ++i) {
        const fx::EffectEntry &entry = fx::effectTable[i];
        list += "  " + std::to_string(i) + " \"" + entry.text + "\" "
            + std::to_string(entry.sliderMin) + "-" + std::to_string(entry.sliderMax) + ", start "
            + std::to_string(entry.sliderStart) + "\n";
    }
    return list;
}

} // namespace

void addFxCommand(CLI::App &cli)
{
    // CLI11 keeps references to these fields and fills them during parsing, after this function
    // has returned. The callback's copy of the pointer keeps them alive.
    auto options = std::make_shared<FxOptions>();
    CLI::App *command = cli.add_subcommand(
        "fx", "Apply one picture effect to a picture, exactly as the effects dialog shows it.");
    // Names without dashes are positional and are filled in the order they are added, so EFFECT,
    // IN and OUT must stay in this sequence.
    command
        ->add_option("EFFECT", options->effect,
                     "The effect's list text (e.g. \"gaussian blur\") or its index 0-52")
        ->required();
    command->add_option("--slider", options->slider,
                        "Slider position (default: the effect's start position)");
    command->add_option("--extra", options->extra,
                        "Extra bar position (default: 1, or 10 for \"plasma\")");
    command
        ->add_option("IN", options->input,
                     "Picture to read: BMP, JPEG, GIF (first frame), PNG, WebP or TIFF")
        ->required()
        ->check(CLI::ExistingFile);
    command->add_option("OUT", options->output, "Picture to write: .bmp, .jpg or .png, 24-bit")
        ->required();
    command->footer(effectList());
    command->callback([options] { applyEffect(*options); });
}
