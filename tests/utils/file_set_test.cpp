#include "utils/file_set.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_context.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

TEST(FileSet, DroppedWithoutKeepTakesBackWhatItCreatedAndOnlyThat) {
    testing::TempDir dir;
    ASSERT_TRUE(write_file_atomic(dir / "b.jpg", "the user's").ok());
    {
        FileSet set;
        for (const char* name : {"a.jpg", "b.jpg"}) {
            set.begin(dir / name);
            ASSERT_TRUE(write_file_atomic(dir / name, "panel").ok());
            set.done();
        }
        // A member whose write went through before its step failed is taken back too.
        set.begin(dir / "c.jpg");
        ASSERT_TRUE(write_file_atomic(dir / "c.jpg", "panel").ok());
    }  // as when a worker throws
    EXPECT_FALSE(fs::exists(dir / "a.jpg"));
    EXPECT_FALSE(fs::exists(dir / "c.jpg"));
    EXPECT_EQ(read_file(dir / "b.jpg").value(), "panel");
}

TEST(FileSet, AKeptSetStaysAndAnEmptyUndoSaysNothing) {
    testing::TempDir dir;
    {
        FileSet set;
        set.begin(dir / "a.jpg");
        ASSERT_TRUE(write_file_atomic(dir / "a.jpg", "panel").ok());
        set.done();
        set.keep();
    }
    EXPECT_TRUE(fs::exists(dir / "a.jpg"));
    FileSet nothing_written;
    nothing_written.begin(dir / "b.jpg");  // its write failed and left no file
    EXPECT_EQ(nothing_written.undo(), "");
}

}  // namespace
}  // namespace tvq
