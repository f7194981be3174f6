/*
 * Checks how filter strings made of description and pattern pairs, separated by "|", become Qt
 * name filters, and how the picture dialog numbers them.
 */
#include "dialogs/file_filter.h"
#include "dialogs/picture_file_dialog.h"

#include <gtest/gtest.h>

namespace {

// Patterns already named in the description are not added a second time; only their semicolons
// become spaces, as Qt expects.
TEST(NameFilters, KeepOrderAndSpacePatterns)
{
    const QStringList filters = dialogs::nameFiltersFrom(QStringLiteral(
        "All (*.gif;*.jpg;*.jpeg;*.bmp)|*.gif;*.jpg;*.jpeg;*.bmp|CompuServe GIF Image "
        "(*.gif)|*.gif|Fichier image JPEG (*.jpg)|*.jpg|Fichier image JPEG (*.jpeg)|*.jpeg|"
        "Bitmaps (*.bmp)|*.bmp"));
    EXPECT_EQ(filters,
              (QStringList {QStringLiteral("All (*.gif *.jpg *.jpeg *.bmp)"),
                            QStringLiteral("CompuServe GIF Image (*.gif)"),
                            QStringLiteral("Fichier image JPEG (*.jpg)"),
                            QStringLiteral("Fichier image JPEG (*.jpeg)"),
                            QStringLiteral("Bitmaps (*.bmp)")}));
}

// A description without patterns gets them appended in parentheses: "Wave files" and "*.wav"
// become "Wave files (*.wav)".
TEST(NameFilters, AddPatternsToPlainDescriptions)
{
    EXPECT_EQ(
        dialogs::nameFiltersFrom(QStringLiteral("Wave files|*.wav|All files|*.*")),
        (QStringList {QStringLiteral("Wave files (*.wav)"), QStringLiteral("All files (*.*)")}));
    EXPECT_EQ(dialogs::nameFiltersFrom(QStringLiteral("AVI Files|*.avi")),
              QStringList {QStringLiteral("AVI Files (*.avi)")});
}

// Three filters are numbered 1 to 3, so index 3 selects "C" and a new filter string starts at 1.
TEST(PictureFileDialog, FilterIndexCountsFromOne)
{
    dialogs::PictureFileDialog dialog(nullptr, QFileDialog::AcceptSave);
    dialog.setFilter(QStringLiteral("A|*.a|B|*.b|C|*.c"));
    EXPECT_EQ(dialog.filterIndex(), 1);
    dialog.setFilterIndex(3);
    EXPECT_EQ(dialog.filterIndex(), 3);
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("C (*.c)"));
    EXPECT_NE(dialog.findChild<QWidget *>(QStringLiteral("picturePreview")), nullptr);
}

} // namespace
