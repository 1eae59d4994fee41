#include "utils/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/fake_context.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

size_t entries_in(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(AtomicFile, ReplacesTargetWholeAndLeavesNoTemporary) {
    testing::TempDir dir;
    const auto target = dir / "settings.json";
    ASSERT_TRUE(write_file_atomic(target, "old").ok());
    ASSERT_TRUE(write_file_atomic(target, "new content").ok());
    EXPECT_EQ(read_file(target).value(), "new content");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicFile, DroppedWithoutCommitKeepsOldTarget) {
    testing::TempDir dir;
    const auto target = dir / "a.json";
    ASSERT_TRUE(write_file_atomic(target, "old").ok());
    {
        auto file = AtomicFile::create(target);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write("partial").ok());
    }
    EXPECT_EQ(read_file(target).value(), "old");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicFile, TargetNameNearTheLimitIsWritten) {
    testing::TempDir dir;
    const auto target = dir / (std::string(250, 'n') + ".tif");
    ASSERT_TRUE(write_file_atomic(target, "long").ok());
    EXPECT_EQ(read_file(target).value(), "long");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderIsAnError) {
    testing::TempDir dir;
    auto status = write_file_atomic(dir / "missing" / "x.json", "x");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "No such file or directory (os error 2)");
}

TEST(AtomicFile, FullDiskIsAnErrorNotASuccess) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto file = AtomicFile::create("/tmp/tvq-full-probe");
    ASSERT_TRUE(file.ok());
    // Point the descriptor at /dev/full to see a write fail as on a full disk.
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_GE(::dup2(full, file->fd()), 0);
    ::close(full);
    EXPECT_FALSE(file->write(std::string(1 << 16, 'x')).ok());
}

TEST(ReadFile, DirectoryAndMissingFileAreErrors) {
    testing::TempDir dir;
    EXPECT_FALSE(read_file(dir.path()).ok());
    EXPECT_FALSE(read_file(dir / "nope").ok());
}

}  // namespace
}  // namespace tvq
