/*
 * Checks how a window's size and place are saved, read back and turned into a plan for the next
 * start. The file tests write to a temporary directory, where one file holds a record per window
 * label. The plan tests need no window or screen: they pass a state, a list of monitor rectangles
 * and a minimum size of 1024 x 700.
 */
#include "host/window_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_context.h"
#include "utils/atomic_file.h"

namespace tvq::host {
namespace {

using tvq::testing::TempDir;

// At 1400 x 900 the window lies between the minimum size and the first test monitor, so a plan
// changes its size only where a test alters it. The flags keep their defaults.
WindowState sample() {
    WindowState s;
    s.width = 1400;
    s.height = 900;
    s.x = 40;
    s.y = 30;
    s.prev_x = 40;
    s.prev_y = 30;
    return s;
}

TEST(WindowStateFile, RoundTripsAndKeepsOtherWindows) {
    TempDir dir;
    WindowState other = sample();
    other.width = 300;
    ASSERT_TRUE(save_window_state(dir.path(), "other", other));
    WindowState main = sample();
    main.maximized = true;
    // The second save goes to the same file and must merge its record in; the width of 300 read
    // back below shows that "other" survived.
    ASSERT_TRUE(save_window_state(dir.path(), "main", main));
    auto back = load_window_state(dir.path(), "main");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 1400);
    EXPECT_EQ(back->height, 900);
    EXPECT_TRUE(back->maximized);
    EXPECT_EQ(load_window_state(dir.path(), "other")->width, 300);
    auto text = read_file(dir / std::string(kWindowStateFileName));
    ASSERT_TRUE(text);
    // The quotes belong to the search text: without them "x" would also be found inside "prev_x".
    for (const char* key : {"\"width\"", "\"height\"", "\"x\"", "\"y\"", "\"prev_x\"", "\"prev_y\"",
                            "\"maximized\"", "\"visible\"", "\"decorated\"", "\"fullscreen\""}) {
        EXPECT_NE(text->find(key), std::string::npos) << key;
    }
}

TEST(WindowStateFile, CorruptOrIncompleteRecordsReadAsAbsent) {
    TempDir dir;
    const auto path = dir / std::string(kWindowStateFileName);
    // One unusable field rejects the whole record rather than being replaced by a default. Besides
    // broken JSON and wrong types this covers a missing field and a width of 99999999999, which
    // does not fit in 32 bits.
    for (const char* text :
         {"", "{", "[]", "null", R"({"main": 5})", R"({"main": {"width": 10}})",
          R"({"main": {"width": "wide", "height": 1, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
              "maximized": false, "visible": true, "decorated": true, "fullscreen": false}})",
          R"({"main": {"width": 99999999999, "height": 1, "x": 0, "y": 0, "prev_x": 0,
              "prev_y": 0, "maximized": false, "visible": true, "decorated": true,
              "fullscreen": false}})"}) {
        ASSERT_TRUE(write_file_atomic(path, text));
        EXPECT_FALSE(load_window_state(dir.path(), "main")) << text;
    }
    // A corrupt file is replaced whole on the next save.
    ASSERT_TRUE(save_window_state(dir.path(), "main", sample()));
    EXPECT_TRUE(load_window_state(dir.path(), "main"));
}

TEST(RestorePlan, PositionOnlyWhenThePieceOnAMonitorIsLargeEnough) {
    const std::vector<Rect> monitors = {{0, 0, 1600, 1000}, {1600, 0, 1920, 1080}};
    struct Case {
        int x;
        int y;
        bool kept;
    };
    // With a width of 1400, x = -1300 leaves 100 columns on the monitor and is kept, x = -1380
    // leaves 20 and is not. With a height of 900, y = -860 leaves 40 rows and is kept, while y =
    // -895 leaves 5 and y = 990 leaves 10.
    for (const Case& c :
         {Case{40, 30, true}, Case{2000, 100, true}, Case{-1300, 0, true}, Case{-1380, 0, false},
          Case{5000, 0, false}, Case{0, 990, false}, Case{0, -895, false}, Case{0, -860, true}}) {
        WindowState s = sample();
        // Both pairs are set alike, so the outcome does not hinge on which one the plan reads.
        s.x = s.prev_x = c.x;
        s.y = s.prev_y = c.y;
        auto plan = plan_restore(s, monitors, 1024, 700);
        ASSERT_TRUE(plan);
        // A rejected position still leaves a plan with a size; only the place is missing.
        EXPECT_EQ(plan->position.has_value(), c.kept) << c.x << "," << c.y;
    }
}

TEST(RestorePlan, SizesAreHeldBetweenTheMinimumAndTheLargestMonitor) {
    const std::vector<Rect> monitors = {{0, 0, 1600, 1000}};
    WindowState s = sample();
    s.width = 200;
    s.height = 100;
    auto plan = plan_restore(s, monitors, 1024, 700);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->width, 1024);
    EXPECT_EQ(plan->height, 700);
    s.width = 9000;
    s.height = 9000;
    plan = plan_restore(s, monitors, 1024, 700);
    EXPECT_EQ(plan->width, 1600);
    EXPECT_EQ(plan->height, 1000);
    // A zero width is not raised to the minimum as 200 was: such a state gives no plan at all.
    s.width = 0;
    EXPECT_FALSE(plan_restore(s, monitors, 1024, 700));
}

TEST(RestorePlan, MaximizedWindowsComeBackAtTheirNormalPlace) {
    WindowState s = sample();
    s.maximized = true;
    s.x = s.y = 0;
    // While maximized, x and y describe the maximized window, so the plan has to take prev_x and
    // prev_y. At (200, 100) the 1400 x 900 window ends exactly at the monitor's corner, 1600 x
    // 1000.
    s.prev_x = 200;
    s.prev_y = 100;
    s.visible = false;  // never applied: the window is always shown
    auto plan = plan_restore(s, {{0, 0, 1600, 1000}}, 1024, 700);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->maximized);
    EXPECT_EQ(plan->position, std::make_pair(200, 100));
}

}  // namespace
}  // namespace tvq::host
