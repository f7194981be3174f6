/*
 * Opens the properties dialog through EditProperties, works its motion and transition widgets from
 * an answer registered beforehand, and compares the settings that come back. The test runs three
 * rounds: the second starts from the first one's result, the third from the original settings
 * again.
 */
#include "dialogs/frm_prop.h"
#include "dialogs/motion_settings.h"
#include "tests/support/dialog_answers.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Takes the settings by value, so EditProperties changes only this copy and the caller can reuse
// its own for another round. The answer must be registered before EditProperties opens the dialog.
compose::ProprietesAvi edited(compose::ProprietesAvi settings,
                              std::function<void(TFrm_Prop *)> answer)
{
    DialogAnswers answers;
    answers.expect<TFrm_Prop>(std::move(answer));
    EditProperties(settings, [](const QString &) {});
    EXPECT_TRUE(answers.answered());
    return settings;
}

} // namespace

// The group opens on the settings, OK keeps what the user chose, Cancel what was there.
TEST(MotionSettingsGroup, OkKeepsTheChoicesAndCancelTheOldOnes)
{
    compose::ProprietesAvi settings;
    settings.AviWidth = 320;
    settings.AviHeight = 240;
    settings.MotionStrength = 0.02328; // finer than the box shows: kept unless changed
    // Checks the opening state too, so it fits only settings without a motion: the round that
    // starts from chosen opens on pan-up and needs its own answer.
    const auto choose = [](TFrm_Prop *dialog) {
        MotionSettings *group = dialog->Motion;
        EXPECT_EQ(group->MotionChoice->currentText(), "none");
        EXPECT_FALSE(group->MotionStrength->isEnabled());
        EXPECT_FALSE(group->TransitionSeconds->isEnabled());
        group->MotionChoice->setCurrentText(QStringLiteral("pan-up"));
        EXPECT_TRUE(group->MotionStrength->isEnabled());
        group->TransitionChoice->setCurrentText(QStringLiteral("fade-white"));
        group->TransitionSeconds->setValue(0.5);
    };
    const compose::ProprietesAvi chosen = edited(settings, [&](TFrm_Prop *dialog) {
        choose(dialog);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(chosen.Motion, compose::MotionKind::PanUp);
    // Exact equality is meant here: a value read back from the box would have been rounded to its
    // decimals.
    EXPECT_EQ(chosen.MotionStrength, 0.02328);
    EXPECT_EQ(chosen.Transition, compose::TransitionKind::FadeWhite);
    EXPECT_EQ(chosen.TransitionSeconds, 0.5);

    const compose::ProprietesAvi reopened = edited(chosen, [](TFrm_Prop *dialog) {
        EXPECT_EQ(dialog->Motion->MotionChoice->currentText(), "pan-up");
        EXPECT_EQ(dialog->Motion->TransitionChoice->currentText(), "fade-white");
        dialog->Motion->MotionStrength->setValue(0.4);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(reopened.MotionStrength, 0.4);

    const compose::ProprietesAvi cancelled = edited(settings, [&](TFrm_Prop *dialog) {
        choose(dialog);
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, settings);
}
