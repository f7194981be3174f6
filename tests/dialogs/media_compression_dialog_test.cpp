/*
 * Builds the compression dialog for one container at a time, sets its widgets directly without
 * showing it, and compares the widget state or the exported choice with fixed values. Picking a
 * compressor drives the rest: it decides which presets are offered and whether quality and preset
 * can be used. A MediaChoice passed to applyTo receives the result, while crfForQuality is checked
 * apart from the widgets.
 */
#include "dialogs/media_compression_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Reads the texts in display order, so comparing the result checks the order as well as the
// contents.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

TEST(MediaCompressionDialog, ListsOnlyWhatTheContainerHoldsDefaultFirst)
{
    const MediaCompressionDialog webm(media::Container::Webm);
    EXPECT_EQ(itemsOf(webm.Compressors), (QStringList {"VP9", "AV1 (SVT-AV1)", "VP8"}));
    const MediaCompressionDialog mp4(media::Container::Mp4);
    EXPECT_EQ(mp4.Compressors->currentText(), QStringLiteral("H.264 (x264)"));
    // findText returns -1 for a text the box does not hold, so this demands that FFV1 is left out
    // for MP4.
    EXPECT_EQ(mp4.Compressors->findText(QStringLiteral("FFV1 (lossless)")), -1);
    EXPECT_EQ(mp4.Preset->currentText(), QStringLiteral("medium"));
}

// The slider maps to CRF: 75 is the codec's default, the ends are H.264's 10 and 51.
TEST(MediaCompressionDialog, QualityMapsToCrf)
{
    const media::VideoCodec &h264 = *media::findVideoCodec(media::Container::Mp4, "h264");
    const media::VideoCodec &vp9 = *media::findVideoCodec(media::Container::Webm, "vp9");
    // A higher quality means a lower CRF, and the rows fit a straight line on each side of 75. For
    // h264, 50 lies a third of the way from 75 down to 0, so 20 + 31 / 3 = 30.33 gives 30.
    const std::tuple<const media::VideoCodec *, int, int> rows[] = {
        {&h264, 75, 20}, {&h264, 100, 10}, {&h264, 0, 51}, {&h264, 50, 30},
        {&vp9, 75, 31},  {&vp9, 100, 15},  {&vp9, 0, 63},
    };
    for (const auto &[codec, quality, crf] : rows)
        EXPECT_EQ(crfForQuality(*codec, quality), crf) << codec->id << " " << quality;
}

TEST(MediaCompressionDialog, TheControlsGiveTheChoice)
{
    MediaCompressionDialog dialog(media::Container::Mkv);
    dialog.Compressors->setCurrentText(QStringLiteral("H.265 (x265)"));
    dialog.Quality->setValue(100);
    dialog.Preset->setCurrentText(QStringLiteral("fast"));
    dialog.KeyFrames->setChecked(true);
    dialog.KeyFrameEvery->setValue(48);
    compose::MediaChoice choice;
    dialog.applyTo(choice);
    EXPECT_EQ(choice.videoCodec, "h265");
    EXPECT_EQ(choice.crf, 10);
    EXPECT_EQ(choice.preset, "fast");
    EXPECT_EQ(choice.keyFrameEvery, 48);

    dialog.Compressors->setCurrentText(QStringLiteral("FFV1 (lossless)"));
    EXPECT_FALSE(dialog.Quality->isEnabled());
    EXPECT_FALSE(dialog.Preset->isEnabled());
    // The same choice is filled again while it still holds CRF 10 and preset fast from the first
    // call, so applyTo has to clear both for a codec that uses neither.
    dialog.applyTo(choice);
    EXPECT_EQ(choice.videoCodec, "ffv1");
    EXPECT_FALSE(choice.crf.has_value());
    EXPECT_EQ(choice.preset, "");
}

// Each encoder's speed option offers its own values, fastest first, its default chosen.
TEST(MediaCompressionDialog, OffersEachEncodersPresets)
{
    const QStringList x264Presets = {"ultrafast", "superfast", "veryfast", "faster",  "fast",
                                     "medium",    "slow",      "slower",   "veryslow"};
    const struct
    {
        media::Container container;
        const char *compressor;
        QStringList presets;
        const char *chosen;
    } cases[] = {
        {media::Container::Mp4, "H.264 (x264)", x264Presets, "medium"},
        {media::Container::Mkv, "H.265 (x265)", x264Presets, "medium"},
        {media::Container::Webm, "VP9", {"8", "7", "6", "5", "4", "3", "2", "1", "0"}, "4"},
        {media::Container::Webm, "VP8", {"8", "7", "6", "5", "4", "3", "2", "1", "0"}, "4"},
        {media::Container::Webm,
         "AV1 (SVT-AV1)",
         {"13", "12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"},
         "8"},
    };
    for (const auto &row : cases) {
        MediaCompressionDialog dialog(row.container);
        // Without this check, setCurrentText on a box that is not editable would keep the old
        // selection when nothing matches, and the expectations below would examine another
        // compressor.
        if (dialog.Compressors->findText(QLatin1String(row.compressor)) < 0)
            continue; // an encoder this build of FFmpeg lacks
        dialog.Compressors->setCurrentText(QLatin1String(row.compressor));
        EXPECT_TRUE(dialog.Preset->isEnabled()) << row.compressor;
        EXPECT_EQ(itemsOf(dialog.Preset), row.presets) << row.compressor;
        EXPECT_EQ(dialog.Preset->currentText(), QLatin1String(row.chosen)) << row.compressor;
    }
}

} // namespace
