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
    ASSERT_TRUE(write_file_atomic(dir / "replaced.jpg", "the user's").ok());
    ASSERT_TRUE(write_file_atomic(dir / "untouched.jpg", "the user's").ok());
    {
        FileSet set;
        for (const char* name : {"new.jpg", "replaced.jpg", "untouched.jpg", "never.jpg"}) {
            set.add(dir / name);
        }
        ASSERT_TRUE(write_file_atomic(dir / "new.jpg", "panel").ok());
        ASSERT_TRUE(write_file_atomic(dir / "replaced.jpg", "panel").ok());
    }  // as when a worker throws
    EXPECT_FALSE(fs::exists(dir / "new.jpg"));
    EXPECT_EQ(read_file(dir / "replaced.jpg").value(), "panel");
    EXPECT_EQ(read_file(dir / "untouched.jpg").value(), "the user's");
}

TEST(FileSet, UndoSaysWhatWentAndWhatStayedAndAKeptSetStays) {
    testing::TempDir dir;
    ASSERT_TRUE(write_file_atomic(dir / "b.jpg", "the user's").ok());
    FileSet failed;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) failed.add(dir / name);
    ASSERT_TRUE(write_file_atomic(dir / "a.jpg", "panel").ok());
    ASSERT_TRUE(write_file_atomic(dir / "b.jpg", "panel").ok());
    EXPECT_EQ(failed.undo(),
              "; removed the files already written: a.jpg; written and kept (they were there "
              "before or could not be removed): b.jpg");
    EXPECT_EQ(failed.undo(), "") << "a second undo has nothing left to do";

    FileSet nothing_written;
    nothing_written.add(dir / "d.jpg");
    EXPECT_EQ(nothing_written.undo(), "");

    {
        FileSet done;
        done.add(dir / "e.jpg");
        ASSERT_TRUE(write_file_atomic(dir / "e.jpg", "panel").ok());
        done.keep();
    }
    EXPECT_TRUE(fs::exists(dir / "e.jpg"));
}

}  // namespace
}  // namespace tvq
