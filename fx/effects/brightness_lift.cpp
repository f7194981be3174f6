#include "fx/effects/brightness_lift.h"

#include "imaging/numeric.h"

namespace fx {

namespace {

// (sum * amount + 382) div 765 is Round(sum * amount / 765), with no tie to break since 765 is
// odd; the table's three double operations stay far closer to the exact quotient than the
// 1/1530 by which it misses a half. The constructor checks every sum all the same. Up to this
// amount the dividend fits 32 bits.
constexpr int kMostDividedAmount = 1 << 22;

constexpr int divisionLift(int sum, int amount)
{
    return static_cast<int>((static_cast<std::int64_t>(sum) * amount + 382) / 765);
}

} // namespace

BrightnessLift::BrightnessLift(int amount)
    : amount_(amount)
{
    byDivision_ = amount >= 0 && amount <= kMostDividedAmount;
    for (int sum = 0; sum < static_cast<int>(table_.size()); ++sum) {
        table_[sum] = static_cast<int>(imaging::roundHalfEven(sum / 3.0 / 255.0 * amount));
        byDivision_ = byDivision_ && table_[sum] == divisionLift(sum, amount);
    }
}

} // namespace fx
