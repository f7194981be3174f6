// Conveniences of the picture list: Enter in the count field, the status bar's count of
// pictures, frames and length, and reordering by dragging.
#include "dialogs/frm_prop.h"
#include "tests/app/window_driver.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class ListConveniences : public MainWindowTest
{
protected:
    void SetUp() override { addRedGreenBlue(); }

    void typeCountAndEnter(int entry, const QString &text)
    {
        selectEntries({entry});
        form.Edit4->clear();
        QTest::keyClicks(form.Edit4, text);
        QTest::keyClick(form.Edit4, Qt::Key_Return);
    }
};

TEST_F(ListConveniences, EnterInTheCountFieldIsTheRepetitionButton)
{
    typeCountAndEnter(1, QStringLiteral("7"));
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {1, 7, 1}));

    QString message;
    expectErrorBox(&message);
    typeCountAndEnter(2, QStringLiteral("x"));
    EXPECT_TRUE(answers.answered());
    EXPECT_EQ(message, QStringLiteral("Text to Integer conversion error."));
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {1, 7, 1}));

    // With the button disabled (an empty list) Enter does nothing either: no error box.
    form.New1->trigger();
    QTest::keyClicks(form.Edit4, QStringLiteral("x"));
    QTest::keyClick(form.Edit4, Qt::Key_Return);
    EXPECT_TRUE(form.pictureList.isEmpty());
}

// At 24 fps a frame lasts 42 ms; at 25 fps 40 ms.
TEST_F(ListConveniences, StatusBarCountsAfterEveryChange)
{
    EXPECT_EQ(form.ListStatus->text(), QStringLiteral("3 pictures, 3 frames, 0.13 s"));
    setCount(1, QStringLiteral("5"));
    EXPECT_EQ(form.ListStatus->text(), QStringLiteral("3 pictures, 7 frames, 0.29 s"));
    setCount(2, QStringLiteral("-4"));
    EXPECT_EQ(form.ListStatus->text(), QStringLiteral("3 pictures, 6 frames, 0.25 s"));

    editProperties([](TFrm_Prop *dialog) { dialog->FPs->setText(QStringLiteral("25")); });
    EXPECT_EQ(form.ListStatus->text(), QStringLiteral("3 pictures, 6 frames, 0.24 s"));

    selectEntries({0});
    QTest::mouseClick(form.Btn_Del, Qt::LeftButton);
    EXPECT_EQ(form.ListStatus->text(), QStringLiteral("2 pictures, 5 frames, 0.20 s"));
    form.New1->trigger();
    EXPECT_EQ(form.ListStatus->text(), QString());
    addThroughDialog({QStringLiteral("red.bmp")});
    EXPECT_EQ(form.ListStatus->text(), QStringLiteral("1 picture, 1 frame, 0.04 s"));
}

// A drop in the list moves the dragged rows through its model, as this does.
TEST_F(ListConveniences, DraggedRowsTakeTheirPicturesAndCountsAlong)
{
    EXPECT_EQ(form.ListBox1->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_TRUE(form.ListBox1->dragEnabled());
    setCount(0, QStringLiteral("4"));
    setCount(2, QStringLiteral("9"));
    QAbstractItemModel *rows = form.ListBox1->model();

    ASSERT_TRUE(rows->moveRow(QModelIndex(), 0, QModelIndex(), 3)); // red to the end
    EXPECT_EQ(entryNames(), (QStringList {"green.jpg", "blue.bmp", "red.bmp"}));
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {1, 9, 4}));
    EXPECT_EQ(middleColour(form.pictureList.picture(2)), QColor(Qt::red));

    ASSERT_TRUE(rows->moveRow(QModelIndex(), 1, QModelIndex(), 0)); // blue to the top
    EXPECT_EQ(entryNames(), (QStringList {"blue.bmp", "green.jpg", "red.bmp"}));
    EXPECT_EQ(form.pictureList.RepetitionCounts(), (std::vector<std::int32_t> {9, 1, 4}));
    EXPECT_EQ(middleColour(form.pictureList.picture(0)), QColor(Qt::blue));
    EXPECT_EQ(form.pictureList.name(0), QStringLiteral("blue.bmp"));
}

} // namespace
