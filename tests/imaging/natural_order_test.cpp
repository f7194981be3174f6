/*
 * Checks the file name order that treats digit runs as numbers. One test fixes the order of chosen
 * names, the other tries pairs and triples for the properties that sorting depends on.
 */
#include "imaging/natural_order.h"

#include <gtest/gtest.h>

using imaging::naturalLess;
using imaging::naturallySorted;

TEST(NaturalOrder, NumbersCompareByValue)
{
    // Case is ignored, so IMG3 falls between 2 and 10. Equal values with extra zeros come later:
    // img2, then img02.
    EXPECT_EQ(naturallySorted({"img10.jpg", "img2.jpg", "img1.jpg", "IMG3.jpg", "img02.jpg"}),
              QStringList({"img1.jpg", "img2.jpg", "img02.jpg", "IMG3.jpg", "img10.jpg"}));
    EXPECT_EQ(naturallySorted({"b.png", "a10b2.png", "a10b10.png", "a9.png", "a.png"}),
              QStringList({"a.png", "a9.png", "a10b2.png", "a10b10.png", "b.png"}));
    // Numbers longer than any integer type still order by value.
    EXPECT_TRUE(naturalLess("f99999999999999999999999", "f100000000000000000000000"));
}

TEST(NaturalOrder, IsAStrictOrder)
{
    const QStringList names
        = {"a", "A", "a1", "a01", "a001", "a1b",   "a1B",   "a2",     "a10", "a0",
           "b", "",  "1",  "01",  "10",   "x.gif", "X.gif", "x1.gif", "a 2", "a 10"};
    // With 20 names this tries 8000 triples; a comparison breaking these rules gives std::sort
    // undefined behaviour.
    for (const QString &x : names) {
        EXPECT_FALSE(naturalLess(x, x)) << x.toStdString();
        for (const QString &y : names) {
            // Different names must never tie, so "a1" and "a01", or "a" and "A", also have one
            // fixed order.
            if (x != y) {
                EXPECT_NE(naturalLess(x, y), naturalLess(y, x))
                    << x.toStdString() << " / " << y.toStdString();
            }
            for (const QString &z : names) {
                if (naturalLess(x, y) && naturalLess(y, z)) {
                    EXPECT_TRUE(naturalLess(x, z))
                        << x.toStdString() << " < " << y.toStdString() << " < " << z.toStdString();
                }
            }
        }
    }
}
