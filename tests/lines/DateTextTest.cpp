// The date text of both programs' listings at its bounds.
#include <gtest/gtest.h>

#include "DateText.h"
#include "TestEnv.h"

namespace {

// Pins the moment at which DateText changes between a clock time, a year and the caller's own
// text. The current time is passed in as a constant, so the results do not depend on the day of
// the run.
const time_t kNow = 1700000000;  // Nov 14 2023 22:13:20 UTC

struct DateCase {
    const char* what;
    time_t date;
    const char* text;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << "date " << c.date << " shows \"" << c.text << "\""; }

class DateTextTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, ChoosesTheFormAtTheBounds) {
    // The expected texts are UTC times; in another zone the hours, and near midnight the days,
    // would differ.
    testenv::ScopedUtc utc;
    EXPECT_EQ(DateText(GetParam().date, kNow, "(none)"), GetParam().text);
}

// 183 days are 183 * 86400 = 15811200 seconds. At exactly that age the year is shown, one second
// less still gives 22:13. Ahead of now the bound is 3600 seconds, again with the year at the bound
// itself.
INSTANTIATE_TEST_SUITE_P(
    Bounds, DateTextTest,
    testing::Values(DateCase{"now", kNow, "Nov 14 22:13"},
                    DateCase{"exactly183DaysBefore", kNow - 15811200, "May 15 2023"},
                    DateCase{"oneSecondInsideTheOldBound", kNow - 15811199, "May 15 22:13"},
                    DateCase{"exactlyOneHourAhead", kNow + 3600, "Nov 14 2023"},
                    DateCase{"oneSecondInsideTheFutureBound", kNow + 3599, "Nov 14 23:13"},
                    DateCase{"noDate", -1, "(none)"},
                    DateCase{"epoch", 0, "Jan 01 1970"}),
    [](const testing::TestParamInfo<DateCase>& info) { return std::string(info.param.what); });

TEST(DateText, TheCallerChoosesTheTextForNoDate) {
    EXPECT_EQ(DateText(-1, kNow, ""), "");
    EXPECT_EQ(DateText(-1, kNow, "(unknown)"), "(unknown)");
}

}  // namespace
