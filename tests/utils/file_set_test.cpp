/*
 * Tests that a group of files written to temporaries replaces its targets together or not at all.
 * A file is created, written and moved into the set, and only a commit makes it visible under its
 * final name. The tests read the folder back before and after, comparing both contents and the
 * list of names, so a leftover temporary shows up as well as a wrong text.
 */
#include "utils/file_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_context.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// Writes `content` for `name` and hands the file to the set.
void hold(FileSet& set, const fs::path& dir, const std::string& name, const std::string& content,
          bool named = false) {
    // Both ways of making the temporary give the same result type, so the rest of the path is
    // shared by the two kinds.
    auto file = named ? create_named_atomic_file(dir / name) : AtomicFile::create(dir / name);
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(file->write(content).ok());
    ASSERT_TRUE(set.hold(std::move(file).value()).ok());
}

void write_old_set(const fs::path& dir) {
    for (const char* name : {"a.jpg", "b.jpg"}) {
        ASSERT_TRUE(write_file_atomic(dir / name, std::string("old ") + name).ok());
    }
}

std::vector<std::string> contents(const fs::path& dir, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& name : names) {
        auto read = read_file(dir / name);
        // The marker keeps a missing file apart from an empty one.
        out.push_back(read ? *read : std::string("(none)"));
    }
    return out;
}

TEST(FileSet, NothingAppearsUntilTheWholeSetIsCommitted) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
        testing::TempDir dir;
        write_old_set(dir.path());
        FileSet set;
        // Held as b, a, c on purpose: the list of placed names is expected in name order, not in
        // the order of holding.
        hold(set, dir.path(), "b.jpg", "new b", named);
        hold(set, dir.path(), "a.jpg", "new a", named);
        hold(set, dir.path(), "c.jpg", "new c", named);
        // Held files change nothing that can be seen but, at most, hidden temporaries.
        EXPECT_EQ(contents(dir.path(), {"a.jpg", "b.jpg", "c.jpg"}),
                  (std::vector<std::string>{"old a.jpg", "old b.jpg", "(none)"}));
        ASSERT_TRUE(set.commit().ok());
        EXPECT_EQ(contents(dir.path(), {"a.jpg", "b.jpg", "c.jpg"}),
                  (std::vector<std::string>{"new a", "new b", "new c"}));
        EXPECT_EQ(set.placed(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
        EXPECT_EQ(testing::names_in(dir.path()),
                  (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    }
}

TEST(FileSet, ASetDroppedOrFailingAtCommitLeavesTheEarlierSetWhole) {
    testing::TempDir dir;
    write_old_set(dir.path());
    {
        // The set goes out of scope without a commit, which must remove its temporaries and leave
        // the targets alone.
        FileSet dropped;
        hold(dropped, dir.path(), "a.jpg", "new a");
        hold(dropped, dir.path(), "c.jpg", "new c");
    }
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(contents(dir.path(), {"a.jpg", "b.jpg"}),
              (std::vector<std::string>{"old a.jpg", "old b.jpg"}));

    // A folder takes a later member's place while the set is written: nothing goes in place.
    FileSet failing;
    hold(failing, dir.path(), "a.jpg", "new a");
    hold(failing, dir.path(), "b.jpg", "new b");
    // The swap comes after both files are held, so the failure can only arise in the commit. Since
    // a.jpg was held first and still keeps its old text, the blocked b.jpg must be noticed before
    // anything is placed.
    ASSERT_TRUE(fs::remove(dir / "b.jpg"));
    fs::create_directory(dir / "b.jpg");
    const Status committed = failing.commit();
    EXPECT_EQ(committed.error(), "Is a directory (os error 21)");
    EXPECT_TRUE(failing.placed().empty());
    EXPECT_EQ(read_file(dir / "a.jpg").value(), "old a.jpg");
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST(FileSet, AnEmptySetCommitsNothing) {
    testing::TempDir dir;
    FileSet set;
    EXPECT_TRUE(set.commit().ok());
    EXPECT_TRUE(set.placed().empty());
    EXPECT_TRUE(testing::names_in(dir.path()).empty());
}

}  // namespace
}  // namespace tvq
