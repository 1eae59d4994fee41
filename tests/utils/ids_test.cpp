/*
 * Checks the textual form of random ids and of a local date.
 */
#include "utils/ids.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace tvq {
namespace {

TEST(Ids, UuidIsVersionFourLowerCaseAndFresh) {
    // The fixed 4 is the version digit; [89ab] is a digit whose top two bits are 10, the standard
    // variant.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto id = random_uuid_v4();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(Ids, LocalDateIsZeroPadded) {
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 0;
    day.tm_mday = 5;
    // Noon keeps a daylight-saving shift from changing the day.
    day.tm_hour = 12;
    day.tm_isdst = -1;
    EXPECT_EQ(local_date_text(std::mktime(&day)), "2026-01-05");
}

}  // namespace
}  // namespace tvq
