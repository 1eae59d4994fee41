/*
 * Checks that a file written through AtomicFile appears whole under its name or not at all, and
 * that reads accept only regular files within a size bound. A write goes through create, write and
 * commit; write_file_atomic does it in one call, and dropping the object without a commit leaves
 * the old target. Temporaries come in two forms, a file without a name and a named one beside the
 * target, and the later tests kill writers and age files to see which leftovers are removed. Most
 * tests end by listing the folder, since a stray temporary shows only there.
 */
#include "utils/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_context.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTargetWholeAndLeavesNoTemporary) {
    testing::TempDir dir;
    const auto target = dir / "settings.json";
    ASSERT_TRUE(write_file_atomic(target, "old").ok());
    ASSERT_TRUE(write_file_atomic(target, "new content").ok());
    EXPECT_EQ(read_file(target).value(), "new content");
    // One name in the folder means that neither of the two writes left its temporary beside the
    // target.
    EXPECT_EQ(testing::names_in(dir.path()).size(), 1u);
}

TEST(AtomicFile, DroppedWithoutCommitKeepsOldTarget) {
    testing::TempDir dir;
    const auto target = dir / "a.json";
    ASSERT_TRUE(write_file_atomic(target, "old").ok());
    {
        // The inner block ends the file's life without a commit, so the checks below see the
        // folder after its destructor has run.
        auto file = AtomicFile::create(target);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write("partial").ok());
    }
    EXPECT_EQ(read_file(target).value(), "old");
    EXPECT_EQ(testing::names_in(dir.path()).size(), 1u);
}

TEST(AtomicFile, TargetNameNearTheLimitIsWritten) {
    testing::TempDir dir;
    // The name has 254 bytes, one less than the usual limit of 255. A temporary name made by
    // adding the 14-byte prefix and 11-byte suffix seen further down to the whole of it would have
    // 279 and be refused.
    const auto target = dir / (std::string(250, 'n') + ".tif");
    ASSERT_TRUE(write_file_atomic(target, "long").ok());
    EXPECT_EQ(read_file(target).value(), "long");
    EXPECT_EQ(testing::names_in(dir.path()).size(), 1u);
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
    // The object keeps its descriptor number, but that number now leads to /dev/full, where writes
    // fail for want of space. Nothing is committed, so the probe's target name is never made.
    ASSERT_GE(::dup2(full, file->fd()), 0);
    ::close(full);
    EXPECT_FALSE(file->write(std::string(1 << 16, 'x')).ok());
}

TEST(ReadFile, DirectoryAndMissingFileAreErrors) {
    testing::TempDir dir;
    // A folder gets the system's own error text, unlike FIFOs and devices, which are reported as
    // no regular file.
    EXPECT_EQ(read_file(dir.path()).error(), "Is a directory (os error 21)");
    EXPECT_EQ(read_file(dir / "nope").error(), "No such file or directory (os error 2)");
}

// Sets a file's change time `seconds` into the past.
void age(const fs::path& file, int seconds) {
    // Access and modification time are both set, to whole seconds. AT_SYMLINK_NOFOLLOW makes a
    // link itself older and not the file it points to.
    const timespec past[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(ReadFile, OnlyRegularFilesWithinTheBoundAreReadAndNothingBlocks) {
    testing::TempDir dir;
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end. Both are
    // also reached through links, so the check must look at what a link leads to, while the error
    // names the path as given.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.jpg");
    fs::create_symlink(dir / "fifo.json", dir / "link-to-fifo.json");
    {
        // A sparse file claims a terabyte it never stored.
        FileDescriptor fd(::open((dir / "endless.jpg").c_str(), O_WRONLY | O_CREAT, 0600));
        // 1 << 40 is the 1099511627776 bytes in the expected text. The size alone must cause the
        // refusal, before any content is read.
        ASSERT_EQ(::ftruncate(fd.get(), off_t(1) << 40), 0);
    }
    ASSERT_TRUE(write_file_atomic(dir / "small.json", "12345").ok());
    fs::create_symlink(dir / "small.json", dir / "link.json");
    struct Case {
        fs::path path;
        uint64_t bound;
        std::string error;  // empty: read
    } cases[] = {
        {dir / "fifo.json", kMaxStoreFileBytes,
         (dir / "fifo.json").string() + " is not a regular file"},
        {dir / "link-to-fifo.json", kMaxStoreFileBytes,
         (dir / "link-to-fifo.json").string() + " is not a regular file"},
        {dir / "zero.jpg", kMaxImageFileBytes,
         (dir / "zero.jpg").string() + " is not a regular file"},
        {"/dev/null", kMaxStoreFileBytes, "/dev/null is not a regular file"},
        {dir / "endless.jpg", kMaxImageFileBytes,
         (dir / "endless.jpg").string() + " is too large: 1099511627776 bytes, at most 2147483648"},
        {dir / "small.json", 4,
         (dir / "small.json").string() + " is too large: 5 bytes, at most 4"},
        {dir / "small.json", 5, ""},
        {dir / "link.json", 5, ""},
    };
    // The five bytes of small.json fail with a bound of 4 and pass with 5, so the bound is the
    // largest size allowed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto started = std::chrono::steady_clock::now();
        auto text = read_file(c.path, c.bound);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        if (c.error.empty()) {
            ASSERT_TRUE(text.ok()) << text.error();
            EXPECT_EQ(*text, "12345");
        } else {
            ASSERT_FALSE(text.ok());
            EXPECT_EQ(text.error(), c.error);
        }
        // The stream form must accept and refuse the same paths, with the same texts, as the read
        // into memory.
        auto stream = open_regular_stream(c.path, c.bound);
        EXPECT_EQ(stream.ok(), c.error.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(stream.error(), c.error);
        }
    }
}

TEST(ReadFile, ANameFullOfControlBytesIsEchoedEscaped) {
    testing::TempDir dir;
    const std::string name = std::string("a\nb\x1b", 4);
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
    EXPECT_EQ(read_file(dir / name).error(),
              (dir / "a\\nb\\u{1b}").string() + " is not a regular file");
}

TEST(AtomicFile, RefusesATargetThatIsNoRegularFile) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
    // A link to a device is refused because of what it leads to, but a link to nothing is no
    // obstacle and gives way to a regular file.
    fs::create_symlink("/dev/null", dir / "null.jpg");
    fs::create_symlink(dir / "nowhere", dir / "dangling.jpg");
    fs::create_directory(dir / "folder.jpg");
    struct Case {
        fs::path target;
        std::string error;  // empty: written
    } cases[] = {
        {"/dev/null", "/dev/null is not a regular file"},
        {dir / "fifo.jpg", (dir / "fifo.jpg").string() + " is not a regular file"},
        {dir / "null.jpg", (dir / "null.jpg").string() + " is not a regular file"},
        {dir / "folder.jpg", "Is a directory (os error 21)"},
        {dir / "dangling.jpg", ""},  // the link is replaced; nothing is written through it
        {dir / "new.jpg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        // The check made ahead of a write must agree with what the write itself then does, for
        // each target in the table.
        EXPECT_EQ(check_write_target(c.target).ok(), c.error.empty());
        const Status written = write_file_atomic(c.target, "print");
        if (c.error.empty()) {
            ASSERT_TRUE(written.ok()) << written.error();
            EXPECT_EQ(read_file(c.target).value(), "print");
            EXPECT_FALSE(fs::is_symlink(c.target));
        } else {
            ASSERT_FALSE(written.ok());
            EXPECT_EQ(written.error(), c.error);
        }
    }
    // The device must still be a device and not have been replaced by a file, which matters when
    // the tests run with the rights to do so.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    // The five names are the four made above and new.jpg; dangling.jpg keeps its name but is now a
    // file.
    EXPECT_EQ(testing::names_in(dir.path()).size(), 5u) << "no temporary stays";
}

bool makes_unnamed_files(const fs::path& dir) {
    // O_TMPFILE opens a file that has no folder entry, and the open fails where the file system
    // cannot do that. The probe leaves nothing behind, as such a file vanishes with its last
    // descriptor.
    FileDescriptor fd(::open(dir.c_str(), O_TMPFILE | O_RDWR, 0600));
    return fd.get() >= 0;
}

TEST(AtomicFile, TheFileHasNoNameUntilItIsCommitted) {
    testing::TempDir dir;
    if (!makes_unnamed_files(dir.path())) GTEST_SKIP() << "no O_TMPFILE on this file system";
    auto file = AtomicFile::create(dir / "print.tif");
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_TRUE(file->write(std::string(1 << 20, 'x')).ok());
    // The megabyte is already written at this point, yet the folder lists nothing; the name
    // appears only with the commit.
    EXPECT_TRUE(testing::names_in(dir.path()).empty());
    ASSERT_TRUE(file->commit().ok());
    EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"print.tif"});
    EXPECT_EQ(fs::file_size(dir / "print.tif"), size_t(1) << 20);
}

TEST(AtomicFile, ReplacingKeepsThePermissionBitsInBothForms) {
    testing::TempDir dir;
    const auto target = dir / "settings.json";
    ASSERT_TRUE(write_file_atomic(target, "old").ok());
    // Mode 0600 is narrower than the 0644 that a new file commonly gets, so bits taken from the
    // creation of the temporary and not from the old target would show.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // The second round replaces the file written by the first, so the bits must survive two
    // replacements in a row.
    for (bool named : {false, true}) {
        auto file = named ? create_named_atomic_file(target) : AtomicFile::create(target);
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write("new").ok());
        ASSERT_TRUE(file->commit().ok());
        EXPECT_EQ(read_file(target).value(), "new");
        EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"settings.json"});
    }
}

// A child process that starts writing `target` and is killed before it commits.
void killed_while_writing(const fs::path& target, bool named) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // This runs in the child. SIGKILL runs no destructors, so the file object cannot tidy up
        // after itself and what stays in the folder is what a crash would leave.
        auto file = named ? create_named_atomic_file(target) : AtomicFile::create(target);
        if (file.ok()) (void)file->write(std::string(1 << 20, 'x'));
        ::raise(SIGKILL);
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Proves that the child died from the signal; one that got as far as the exit call would fail
    // here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(AtomicFile, AKilledWriteLeavesNothingAfterTheNextWrite) {
    testing::TempDir dir;
    ASSERT_TRUE(write_file_atomic(dir / "out.tif", "old print").ok());

    // Where the file system makes unnamed files, a killed write leaves no trace at all.
    if (makes_unnamed_files(dir.path())) {
        killed_while_writing(dir / "out.tif", false);
        EXPECT_EQ(testing::names_in(dir.path()), std::vector<std::string>{"out.tif"});
    }

    // Elsewhere the named temporary stays until a later write in the folder finds it stale.
    killed_while_writing(dir / "out.tif", true);
    std::vector<std::string> names = testing::names_in(dir.path());
    ASSERT_EQ(names.size(), 2u);
    // The leading dot sorts before the o of out.tif, so the leftover comes first in the list.
    const std::string left = names[0];
    EXPECT_EQ(left.rfind(".tolvance-tmp-out.tif.", 0), 0u) << left;
    // The leftover must be old before the next write of any file here, because each write may
    // clear the folder. 25 hours lies just past the 24 that the next test passes as its limit.
    age(dir / left, 25 * 3600);
    // Not ours to remove: a fresh temporary (a write still going on), a folder, and the user's
    // own files, however much they look like temporaries and however old they are.
    const std::vector<std::string> users = {
        ".notes.tmp-abcdefghij", ".out.tif.tmp-0123456789",        "photo.tmp-abcdefghij",
        ".tolvance-tmp-x.jpg",   ".tolvance-tmp-x.jpg.ABCDEFGHIJ", "tolvance-tmp-x.jpg.abcdefghij"};
    // These names miss the temporary's form in one point each, such as capitals in the suffix, no
    // suffix at all or no leading dot. At 48 hours old, only their names can spare them.
    for (const std::string& name : users) {
        ASSERT_TRUE(write_file_atomic(dir / name, "mine").ok());
        age(dir / name, 48 * 3600);
    }
    ASSERT_TRUE(write_file_atomic(dir / ".tolvance-tmp-b.json.0123456789", "in progress").ok());
    fs::create_directory(dir / ".tolvance-tmp-c.abcdefghij");
    age(dir / ".tolvance-tmp-c.abcdefghij", 48 * 3600);

    // The write under test goes to an unrelated target, so the cleaning covers the folder and not
    // just temporaries of the same name.
    ASSERT_TRUE(write_file_atomic(dir / "next.json", "{}").ok());
    std::vector<std::string> expected = users;
    for (const char* name : {".tolvance-tmp-b.json.0123456789", ".tolvance-tmp-c.abcdefghij",
                             "next.json", "out.tif"}) {
        expected.push_back(name);
    }
    // The user's names and the four others are joined in no order, while the folder's list is
    // compared as sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::names_in(dir.path()), expected);
    EXPECT_EQ(read_file(dir / "out.tif").value(), "old print");
}

TEST(AtomicFile, StaleTemporariesOfAnotherUserAreLeft) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
    testing::TempDir dir;
    const auto theirs = dir / ".tolvance-tmp-x.jpg.abcdefghij";
    ASSERT_TRUE(write_file_atomic(theirs, "theirs").ok());
    // The file has a temporary's name and will be older than the limit, so its owner is the only
    // thing left that can keep it from being removed.
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    age(theirs, 25 * 3600);
    EXPECT_EQ(remove_stale_temporaries(dir.path(), 24 * 3600), 0u);
    EXPECT_TRUE(fs::exists(theirs));
}

TEST(AtomicFile, RemovingTheTemporariesOfATargetLeavesEveryOtherFile) {
    testing::TempDir dir;
    const std::vector<std::string> own = {".tolvance-tmp-store.json.abcdefghij",
                                          ".tolvance-tmp-store.json.0123456789"};
    // Another target's whose name starts like this one's, another store's, the user's own, and
    // a folder of the temporary's shape.
    const std::vector<std::string> others = {".tolvance-tmp-store.json.bak.abcdefghij",
                                             ".tolvance-tmp-other.json.abcdefghij",
                                             ".tolvance-tmp-store.json.ABCDEFGHIJ", "store.json"};
    // Nothing is aged here: the two temporaries of the target must go although they are fresh,
    // unlike in the cleaning by age.
    for (const auto& names : {own, others}) {
        for (const std::string& name : names) ASSERT_TRUE(write_file_atomic(dir / name, "x").ok());
    }
    fs::create_directory(dir / ".tolvance-tmp-store.json.zzzzzzzzzz");

    // The rest of the name after the target must be exactly one suffix. For store.json.bak that
    // rest is bak.abcdefghij, so the file belongs to another target and stays.
    EXPECT_EQ(remove_temporaries_of(dir / "store.json"), own.size());
    std::vector<std::string> expected = others;
    expected.push_back(".tolvance-tmp-store.json.zzzzzzzzzz");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::names_in(dir.path()), expected);
}

}  // namespace
}  // namespace tvq
