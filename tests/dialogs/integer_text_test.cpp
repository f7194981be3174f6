/*
 * Pins which texts convert to a 32-bit signed integer and which give an empty optional, by running
 * a table of texts through one parameterised test, and pins the wording of the message for refused
 * text.
 */
#include "dialogs/integer_text.h"

#include <gtest/gtest.h>

namespace {

struct IntegerCase
{
    const char *text;
    std::optional<std::int32_t> value;
};

class IntegerFromText : public testing::TestWithParam<IntegerCase>
{
};

TEST_P(IntegerFromText, ReadsDecimalWithOptionalSign)
{
    EXPECT_EQ(dialogs::integerFromText(QString::fromLatin1(GetParam().text)), GetParam().value);
}

// Both limits of the type are accepted, while 2147483648, one past the upper limit, gives no value
// instead of wrapping round. Leading zeros are allowed, but a leading space is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerFromText,
    testing::Values(IntegerCase {"30", 30}, IntegerCase {"-3", -3}, IntegerCase {"+7", 7},
                    IntegerCase {"007", 7}, IntegerCase {"0", 0},
                    IntegerCase {"2147483647", 2147483647},
                    IntegerCase {"-2147483648", std::numeric_limits<std::int32_t>::min()},
                    IntegerCase {"2147483648", std::nullopt}, IntegerCase {"", std::nullopt},
                    IntegerCase {"x", std::nullopt}, IntegerCase {"3x", std::nullopt},
                    IntegerCase {"-", std::nullopt}, IntegerCase {" 3", std::nullopt},
                    IntegerCase {"1.5", std::nullopt}, IntegerCase {"99999999999", std::nullopt}));

TEST(InvalidIntegerMessage, QuotesTheText)
{
    EXPECT_EQ(dialogs::invalidIntegerMessage(QStringLiteral("abc")),
              QStringLiteral("'abc' is not a valid integer value"));
}

} // namespace
