/*
 * Checks the rule behind the update check on plain values, without a server: first how a version
 * text becomes three numbers, then how these and the build decide.
 */
#include <gtest/gtest.h>

#include "commands/update_check.h"

namespace tvq {
namespace {

TEST(SplitVersionTest, ReadsNumericPiecesAndSkipsTheRest) {
    struct Case {
        const char* text;
        std::array<std::uint32_t, 3> parts;
    };
    // A piece that is not a number is dropped and later ones move up: "26..8" gives 26, 8, 0, and
    // 4294967296, too large for 32 bits, makes way for the 3.
    const Case cases[] = {
        {"26.0.7", {26, 0, 7}},
        {"26.1", {26, 1, 0}},
        {"27", {27, 0, 0}},
        {"", {0, 0, 0}},
        {"026.00.7", {26, 0, 7}},
        {"26.0.7.1", {26, 0, 7}},
        {"release-27.0.0", {0, 0, 0}},
        {"26.0.8-beta", {26, 0, 0}},
        {"26..8", {26, 8, 0}},
        {"+26.+1.+2", {26, 1, 2}},
        {"++26.1", {1, 0, 0}},
        {"+.5", {5, 0, 0}},
        {"-1.2.3", {2, 3, 0}},
        {" 1.2", {2, 0, 0}},
        {"4294967295.4294967296.3", {4294967295u, 3, 0}},
        {"1.2.3.4.5", {1, 2, 3}},
        {"a.b.c.9", {9, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_version(c.text), c.parts) << '"' << c.text << '"';
}

TEST(UpdateDecisionTest, ComparesNumbersThenTheBuildOfTheSameVersionText) {
    struct Case {
        const char* version;
        std::uint32_t build;
        bool available;
    };
    // "26.0.8-beta" reads as 26.0.0 and so counts as older than 26.0.7. "26.00.7" has equal
    // numbers but another text, so its build of 9999 is ignored.
    const Case cases[] = {
        {"26.0.8", 0, true},
        {"26.0.7", 559, false},
        {"26.0.7", 560, true},
        {"26.0.7", 0, false},
        {"26.0.7.1", 9999, false},
        {"026.0.7", 9999, false},
        {"26.00.7", 9999, false},
        {"26.1", 0, true},
        {"27", 0, true},
        {"26", 9999, false},
        {"release-27.0.0", 9999, false},
        {"26.0.8-beta", 9999, false},
        {"26..8", 0, true},
        {"25.9.9", 9999, false},
        {"26.0.6", 9999, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(update_available(c.version, c.build), c.available)
            << c.version << " build " << c.build;
    }
}

}  // namespace
}  // namespace tvq
