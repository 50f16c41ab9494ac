#include <gtest/gtest.h>

#include "screens/Research.h"

TEST(ResearchTest, FinishPriceIsTheCeilingOfTheGemShareLeft) {
    struct Case {
        long long gem;
        int64_t left;
        long long time;
        int price;
    } cases[] = {
        {40, 90, 3600, 1},     // exactly one gem
        {40, 3600, 3600, 40},  // nothing elapsed: the whole price
        {40, 1, 3600, 1},      // any time left costs at least one gem
        {40, 91, 3600, 2},     // a fraction above rounds up
        {40, 100, 0, 0},       // a step without time is finished
        {40, 0, 3600, 0},      // over
        {40, -5, 3600, 0},     // past
        {0, 100, 3600, 0},
        {2000000000, 2000000000, 1, INT32_MAX},  // saturates instead of overflowing
    };
    for (const Case& c : cases)
        EXPECT_EQ(Research::finishPrice(c.gem, c.left, c.time), c.price) << c.gem << " " << c.left << "/" << c.time;
}

TEST(ResearchTest, FormatTimeShowsHoursOnlyFromOneHourOn) {
    std::pair<int64_t, const char*> cases[] = {
        {0, "0m 00s"},       {59, "0m 59s"},          {61, "1m 01s"},
        {3599, "59m 59s"},   {3600, "1h 00m 00s"},   {3661, "1h 01m 01s"},
        {100 * 3600 + 5, "100h 00m 05s"},            {-3, "0m 00s"},
    };
    for (auto& c : cases) EXPECT_EQ(Research::formatTime(c.first), c.second) << c.first;
}

TEST(ResearchTest, AStepIsCompletedAvailableRunningOrLockedByTheResearchLevelAndItsTimer) {
    using S = Research::State;
    struct Case {
        int u, i;
        int64_t left;
        long long time;
        S state;
        const char* label;
        long long price;
        bool enabled;
    } cases[] = {
        {2, 0, 0, 3600, S::Completed, "COMPLETED", 0, false},
        {2, 1, 500, 3600, S::Completed, "COMPLETED", 0, false},  // a timer of another step does not matter
        {2, 2, 0, 3600, S::Available, "500", 500, true},
        {2, 2, 1800, 3600, S::Running, "x20", 20, true},
        {2, 2, 1800, 0, S::Available, "500", 500, true},  // no time: nothing to wait for
        {2, 3, 0, 3600, S::Locked, "500", 500, false},
        {2, 3, 1800, 3600, S::Locked, "500", 500, false},
    };
    for (const Case& c : cases) {
        Research::Row row = Research::rowState(c.u, c.i, c.left, 500, 40, c.time);
        SCOPED_TRACE(testing::Message() << "u=" << c.u << " i=" << c.i << " left=" << c.left);
        EXPECT_EQ(row.state, c.state);
        EXPECT_EQ(row.label, c.label);
        EXPECT_EQ(row.price, c.price);
        EXPECT_EQ(row.enabled, c.enabled);
    }
}
