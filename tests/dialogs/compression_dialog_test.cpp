/*
 * Checks the compression dialog against the list from vfw::availableCompressors, both on its own
 * and through DialogCompressionProvider, which runs it modally. Rows of the Compressors box and
 * entries of that list share one index, and the tests lean on this to pick a codec and look up
 * what it supports. Tests of the provider queue their user actions in DialogAnswers first, then
 * call chooseOptions, then inspect the options. The others build the dialog directly and read its
 * widgets.
 */
#include "dialogs/compression_dialog.h"
#include "tests/dialogs/access_key.h"
#include "tests/support/dialog_answers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr unsigned bothChoices = vfw::ICMF_CHOOSE_KEYFRAME | vfw::ICMF_CHOOSE_DATARATE;

// Gives the position in the compressor list, which is also the row in the Compressors box, or -1
// when no entry has the id; callers must check that before using it as an index.
int indexOf(const char *id)
{
    const std::vector<vfw::CodecInfo> codecs = vfw::availableCompressors();
    for (std::size_t i = 0; i < codecs.size(); ++i)
        if (codecs[i].id == id)
            return int(i);
    return -1;
}

TEST(CompressionDialog, ListsTheOfferedCompressorsUncompressedFirst)
{
    CompressionDialog dialog(bothChoices);
    const std::vector<vfw::CodecInfo> codecs = vfw::availableCompressors();
    ASSERT_EQ(dialog.Compressors->count(), int(codecs.size()));
    EXPECT_EQ(dialog.Compressors->itemText(0), QStringLiteral("Full Frames (Uncompressed)"));
    EXPECT_EQ(dialog.Compressors->currentIndex(), 0);
    for (std::size_t i = 0; i < codecs.size(); ++i)
        EXPECT_EQ(dialog.Compressors->itemText(int(i)), QString::fromStdString(codecs[i].name));
}

// Every compressor offers exactly the settings it takes.
TEST(CompressionDialog, EnablesWhatTheChosenCompressorSupports)
{
    CompressionDialog dialog(bothChoices);
    // With both boxes ticked, the state of the two number fields depends only on the compressor
    // chosen in the loop.
    dialog.KeyFrames->setChecked(true);
    dialog.DataRate->setChecked(true);
    const std::vector<vfw::CodecInfo> codecs = vfw::availableCompressors();
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        dialog.Compressors->setCurrentIndex(int(i));
        EXPECT_EQ(dialog.Quality->isEnabled(), codecs[i].supportsQuality) << codecs[i].id;
        EXPECT_EQ(dialog.KeyFrameEvery->isEnabled(), codecs[i].supportsKeyFrames) << codecs[i].id;
        EXPECT_EQ(dialog.BytesPerSecond->isEnabled(), codecs[i].supportsDataRate) << codecs[i].id;
    }
}

TEST(CompressionDialog, UncompressedTakesNoSettings)
{
    CompressionDialog dialog(bothChoices);
    const vfw::AVICOMPRESSOPTIONS options = dialog.chosenOptions();
    EXPECT_EQ(options.fccType, vfw::streamtypeVIDEO);
    EXPECT_EQ(options.fccHandler, vfw::comptypeDIB);
    EXPECT_EQ(options.dwQuality, vfw::ICQUALITY_DEFAULT);
    EXPECT_EQ(options.dwFlags, vfw::AVICOMPRESSF_VALID);
}

TEST(CompressionDialog, ProviderReturnsTheUsersChoice)
{
    const int mjpeg = indexOf("mjpeg");
    ASSERT_GE(mjpeg, 0) << "Motion JPEG is built into every FFmpeg";
    DialogCompressionProvider provider;
    DialogAnswers answers;
    // This runs later, while chooseOptions is showing the dialog. DataRate is left unticked, which
    // is why the rate is expected to be 0 and its flag clear.
    answers.expect<CompressionDialog>([&](CompressionDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Video Compression"));
        EXPECT_TRUE(dialog->KeyFrames->isVisible());
        EXPECT_TRUE(dialog->DataRate->isVisible());
        dialog->Compressors->setCurrentIndex(mjpeg);
        dialog->Quality->setValue(40);
        dialog->KeyFrames->click();
        dialog->KeyFrameEvery->setValue(12);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    vfw::AVICOMPRESSOPTIONS options;
    ASSERT_TRUE(provider.chooseOptions(nullptr, bothChoices, options));
    const vfw::CodecInfo codec = vfw::availableCompressors()[std::size_t(mjpeg)];
    EXPECT_EQ(options.fccHandler, codec.fourcc);
    // Quality is scaled by 100, so 40 becomes 4000. The conditions keep the test valid whatever
    // the codec entry supports: an unsupported setting yields the default quality or a key frame
    // distance of 0.
    EXPECT_EQ(options.dwQuality, codec.supportsQuality ? 4000u : vfw::ICQUALITY_DEFAULT);
    EXPECT_EQ(options.dwKeyFrameEvery, codec.supportsKeyFrames ? 12u : 0u);
    EXPECT_EQ(options.dwBytesPerSecond, 0u);
    EXPECT_FALSE(options.dwFlags & vfw::AVICOMPRESSF_DATARATE);
}

TEST(CompressionDialog, CancelReturnsFalseAndStartsAfreshNextTime)
{
    DialogCompressionProvider provider;
    DialogAnswers answers;
    answers.expect<CompressionDialog>([](CompressionDialog *dialog) {
        // The last row is picked so that a remembered choice would show up as something other than
        // row 0 in the second opening.
        dialog->Compressors->setCurrentIndex(dialog->Compressors->count() - 1);
        dialog->CancelBtn->click();
    });
    vfw::AVICOMPRESSOPTIONS options;
    EXPECT_FALSE(provider.chooseOptions(nullptr, bothChoices, options));
    EXPECT_EQ(options.fccHandler, 0u);

    // Starting at -1 makes the final check fail if the second handler is never run.
    int shownIndex = -1;
    answers.expect<CompressionDialog>([&](CompressionDialog *dialog) {
        shownIndex = dialog->Compressors->currentIndex();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(provider.chooseOptions(nullptr, bothChoices, options));
    EXPECT_EQ(shownIndex, 0);
}

TEST(CompressionDialog, ShowsOnlyTheChoicesAskedFor)
{
    CompressionDialog dialog(vfw::ICMF_CHOOSE_DATARATE);
    dialog.show();
    EXPECT_FALSE(dialog.KeyFrames->isVisible());
    EXPECT_TRUE(dialog.DataRate->isVisible());
}

TEST(CompressionDialog, AltWithTheMarkedLetterReachesEachControl)
{
    CompressionDialog dialog(bothChoices);
    dialog.show();
    const std::vector<vfw::CodecInfo> codecs = vfw::availableCompressors();
    const struct
    {
        Qt::Key letter;
        QWidget *control;
        bool vfw::CodecInfo::*takes; // a compressor that takes the setting enables the control
    } cases[] = {{Qt::Key_C, dialog.Compressors, nullptr},
                 {Qt::Key_Q, dialog.Quality, &vfw::CodecInfo::supportsQuality},
                 {Qt::Key_K, dialog.KeyFrames, &vfw::CodecInfo::supportsKeyFrames},
                 {Qt::Key_D, dialog.DataRate, &vfw::CodecInfo::supportsDataRate}};
    // A null takes means the control needs no support, so find_if stops at the first codec;
    // otherwise it finds the first that supports the setting.
    for (const auto &row : cases) {
        const auto codec = std::find_if(codecs.begin(), codecs.end(), [&](const auto &codec) {
            return !row.takes || codec.*row.takes;
        });
        ASSERT_NE(codec, codecs.end());
        // The codec is chosen before the key press because a disabled control cannot take the
        // focus.
        dialog.Compressors->setCurrentIndex(int(codec - codecs.begin()));
        EXPECT_EQ(focusAfterAccessKey(&dialog, row.letter), row.control)
            << row.control->objectName().toStdString();
    }
}

} // namespace

// A compressor that cannot take the frame is listed, disabled, with the reason on it.
TEST(CompressionDialog, DisablesCompressorsThatCannotTakeTheFrame)
{
    const std::vector<vfw::CodecInfo> codecs = vfw::availableCompressors();
    const struct
    {
        CompressionDialog::Frame frame;
        // Ids that must be disabled for this frame. 321 by 241 is odd both ways; 322 by 242 is
        // even but not a multiple of four, and h264 is no longer refused there.
        std::vector<const char *> refused;
    } cases[] = {
        {{321, 241, 24}, {"h264", "cinepak", "msvideo1"}},
        {{322, 242, 8}, {"cinepak", "msvideo1"}},
        {{320, 240, 1}, {}},
        {{8192, 64, 24}, {"mpeg4"}},
    };
    for (const auto &c : cases) {
        CompressionDialog dialog(bothChoices, nullptr, c.frame);
        // The enabled state of a row is read from its item, so the box has to keep a
        // QStandardItemModel, as it has by default.
        const auto *items = qobject_cast<QStandardItemModel *>(dialog.Compressors->model());
        ASSERT_EQ(dialog.Compressors->count(), int(codecs.size()));
        for (std::size_t i = 0; i < codecs.size(); ++i) {
            // The check starts from the available codecs, so a listed id that is not available is
            // simply never asked about.
            const bool refused = std::count(c.refused.begin(), c.refused.end(), codecs[i].id) > 0;
            const QStandardItem *item = items->item(int(i));
            SCOPED_TRACE(codecs[i].id + " at " + std::to_string(c.frame.width));
            EXPECT_EQ(item->isEnabled(), !refused);
            if (refused) {
                const auto problem = vfw::frameSizeProblem(codecs[i], c.frame.width, c.frame.height,
                                                           c.frame.pixelBits);
                ASSERT_TRUE(problem);
                EXPECT_EQ(item->text(),
                          QString::fromStdString(codecs[i].name + " - needs "
                                                 + vfw::ruleText(codecs[i].sizeRule)));
                EXPECT_EQ(item->toolTip(), QString::fromStdString(*problem));
            } else {
                EXPECT_EQ(item->text(), QString::fromStdString(codecs[i].name));
            }
        }
        EXPECT_EQ(dialog.Compressors->currentIndex(), 0);
    }
}
