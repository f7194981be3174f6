#pragma once

#include "fx/effects/row_bands.h"

#include <gtest/gtest.h>

namespace fxtest {

// A test run once for each row-thread count its parameter gives; afterwards the count goes
// back to one thread per core.
class OnRowThreads : public testing::TestWithParam<int>
{
protected:
    void SetUp() override { fx::setRowThreads(GetParam()); }
    void TearDown() override { fx::setRowThreads(0); }
};

} // namespace fxtest
