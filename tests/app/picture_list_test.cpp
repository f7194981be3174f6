/*
 * Checks the picture list by itself, with pictures made in memory and no files. A helper fills a
 * list with three entries of known counts, a table applies one operation to a fresh copy of it,
 * and another helper writes the result as text for comparison. Further cases follow the pixels
 * through moves and check that a bad index throws and changes nothing.
 */
#include "app/picture_list.h"
#include "imaging/error.h"
#include "tests/support/test_pictures.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

// Entries as "name:count" so each check shows names and counts staying paired.
std::string entries(const PictureList &list)
{
    // Checked on every call, so each test that compares entries also checks that there is one
    // count for each entry.
    EXPECT_EQ(list.RepetitionCounts().size(), size_t(list.size()));
    std::string text;
    for (int i = 0; i < list.size(); ++i)
        text += list.name(i).toStdString() + ":" + std::to_string(list.count(i)) + " ";
    return text;
}

// Expects an empty list, because the counts are set by the fixed positions 0 to 2.
void fillThree(PictureList &list, std::int32_t a, std::int32_t b, std::int32_t c)
{
    list.append("a", solidPicture(2, 2, qRgb(255, 0, 0), QImage::Format_BGR888));
    list.append("b", solidPicture(2, 2, qRgb(0, 255, 0), QImage::Format_BGR888));
    list.append("c", solidPicture(2, 2, qRgb(0, 0, 255), QImage::Format_BGR888));
    list.setCount(0, a);
    list.setCount(1, b);
    list.setCount(2, c);
}

} // namespace

TEST(PictureList, AppendedEntriesCountOnce)
{
    PictureList list;
    EXPECT_TRUE(list.isEmpty());
    // The repeated name is intended: equal names stay separate entries, each with a count of 1.
    for (const char *name : {"anim.gif_0", "anim.gif_1", "anim.gif_0"})
        list.append(name, solidPicture(2, 2, qRgb(1, 2, 3), QImage::Format_BGR888));
    EXPECT_EQ(entries(list), "anim.gif_0:1 anim.gif_1:1 anim.gif_0:1 ");
}

TEST(PictureList, OperationsKeepCountsWithTheirEntries)
{
    // The counts 5, 7 and 9 differ, so a count left behind by its entry shows up. Moving past
    // either end changes nothing and is no error, and a negative count is stored as given.
    const struct
    {
        const char *name;
        void (*operation)(PictureList &);
        const char *after;
    } cases[] = {
        {"remove the middle", [](PictureList &l) { l.remove(1); }, "a:5 c:9 "},
        {"remove the first", [](PictureList &l) { l.remove(0); }, "b:7 c:9 "},
        {"remove the last", [](PictureList &l) { l.remove(2); }, "a:5 b:7 "},
        {"move up", [](PictureList &l) { l.moveUp(2); }, "a:5 c:9 b:7 "},
        {"move down", [](PictureList &l) { l.moveDown(0); }, "b:7 a:5 c:9 "},
        {"up on the first", [](PictureList &l) { l.moveUp(0); }, "a:5 b:7 c:9 "},
        {"down on the last", [](PictureList &l) { l.moveDown(2); }, "a:5 b:7 c:9 "},
        {"negative count", [](PictureList &l) { l.setCount(1, -3); }, "a:5 b:-3 c:9 "},
        {"same count for all", [](PictureList &l) { l.setAllCounts(4); }, "a:4 b:4 c:4 "},
        {"clear", [](PictureList &l) { l.clear(); }, ""},
        {"append after remove",
         [](PictureList &l) {
             l.remove(0);
             // Even a null picture becomes an entry, and it starts at 1 instead of taking over a
             // removed count.
             l.append("d", QImage());
         },
         "b:7 c:9 d:1 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PictureList list;
        fillThree(list, 5, 7, 9);
        c.operation(list);
        EXPECT_EQ(entries(list), c.after);
    }
}

TEST(PictureList, PicturesMoveWithTheirEntries)
{
    PictureList list;
    fillThree(list, 1, 1, 1);
    // The order goes from a, b, c to b, a, c, and removing entry 2 drops c. Green is then first
    // and red second.
    list.moveDown(0);
    list.remove(2);
    EXPECT_EQ(list.picture(0).pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(list.picture(1).pixel(0, 0), qRgb(255, 0, 0));
    list.setPicture(1, solidPicture(2, 2, qRgb(9, 9, 9), QImage::Format_BGR888));
    EXPECT_EQ(list.picture(1).pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(entries(list), "b:1 a:1 ");
}

TEST(PictureList, IndexOutsideTheListIsAnError)
{
    PictureList list;
    fillThree(list, 1, 2, 3);
    EXPECT_THROW(list.remove(3), pictoreel::Error);
    EXPECT_THROW(list.setCount(-1, 4), pictoreel::Error);
    EXPECT_THROW(list.picture(5), pictoreel::Error);
    // Moving up entry 0 is harmless in a filled list, but an empty list has no entry 0, so here it
    // throws.
    EXPECT_THROW(PictureList().moveUp(0), pictoreel::Error);
    EXPECT_EQ(entries(list), "a:1 b:2 c:3 ");
}
