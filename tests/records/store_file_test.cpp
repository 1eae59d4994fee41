/*
 * Runs a store of one number against real files in temporary directories, checking what load, save
 * and update leave on disk. The tests plant bytes by writing to the path directly, past the store,
 * then compare file contents, error texts and often the whole directory listing, which shows stray
 * files as well as absent ones. Unusable content must survive under a numbered aside name before
 * anything replaces it, and updates must hold up between threads and between processes. Work that
 * would harm the test runner, such as installing a system call filter, is done in child processes
 * that report back through their exit code.
 */
#include "records/store_file.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <fstream>
#include <thread>
#include <vector>

#include "support/fake_context.h"
#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// A store of one counter, written as decimal text: enough to exercise the machinery.
Result<int> parse_counter(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // pointer has to be checked as well: "12x" gives 12 with `end` at the x and is refused. Empty
    // text, a leading space or a trailing newline is refused too.
    if (ec != std::errc() || end != text.data() + text.size()) return Failure{"not a number"};
    return value;
}
Result<std::string> write_counter(const int& value) {
    return std::to_string(value);
}
// The value a missing or unparsable file loads as, and so the number an update of such a file
// starts from.
int zero() {
    return 0;
}
constexpr StoreFormat<int> kCounter{parse_counter, write_counter, zero};

// Writes in place, with no lock and no aside copy. The stream's destructor flushes and closes the
// file on return, so the next read sees all the bytes.
void put(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

TEST(StoreFile, ReadsMissingUnreadableAndNonUtf8Files) {
    testing::TempDir dir;
    auto missing = read_store_text(dir / "none.json");
    // Absence is a success holding an empty optional, which keeps a store not yet written apart
    // from one that cannot be read.
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing->has_value());

    // In UTF-8 the byte 0xE9 opens a three-byte sequence, and the quote after it is no
    // continuation byte.
    put(dir / "bad.json", "\"caf\xe9\"");
    EXPECT_EQ(read_store_text(dir / "bad.json").error(),
              "Read failed: stream did not contain valid UTF-8");

    // A directory exists, so it counts as a read error and not as a missing file. The second
    // argument takes the place of the "Read failed" prefix.
    fs::create_directory(dir / "folder.json");
    EXPECT_EQ(read_store_text(dir / "folder.json", "Failed to read templates file").error(),
              "Failed to read templates file: Is a directory (os error 21)");

    put(dir / "ok.json", "[]");
    EXPECT_EQ(read_store_text(dir / "ok.json").value(), std::optional<std::string>("[]"));
}

TEST(StoreFile, MissingOrUnparsableFileLoadsAsFallback) {
    testing::TempDir dir;
    JsonStoreFile<int> store(dir / "n.json", kCounter);
    EXPECT_EQ(store.load().value(), 0);
    // A parser that accepted the leading digits would load 12 here instead of the fallback.
    put(store.path(), "12x");
    EXPECT_EQ(store.load().value(), 0);
    put(store.path(), "12");
    EXPECT_EQ(store.load().value(), 12);
}

TEST(StoreFile, UnparsableFileIsKeptAsideBeforeItIsReplaced) {
    testing::TempDir dir;
    JsonStoreFile<int> store(dir / "n.json", kCounter);
    put(store.path(), "measured by hand, do not lose");
    ASSERT_TRUE(store.save(5).ok());
    EXPECT_EQ(read_file(dir / "n.json").value(), "5");
    EXPECT_EQ(read_file(dir / "n.json.bad").value(), "measured by hand, do not lose");

    // A parsable file is replaced without a copy; a second bad file does not replace the first.
    ASSERT_TRUE(store.save(6).ok());
    put(store.path(), "second bad");
    ASSERT_TRUE(store
                    .update([](int& n) -> Result<Unit> {
                        ++n;
                        return Unit{};
                    })
                    .ok());
    // The bad text loaded as the fallback 0 and was then incremented. A result of 7 would mean the
    // earlier 6 had been carried over.
    EXPECT_EQ(read_file(dir / "n.json").value(), "1");
    // Bytes that are not UTF-8 fail a read-modify-write, but a plain save keeps them aside.
    put(store.path(), "third \xff bad");
    // The refused update must also leave the bytes where they are: the save below still finds them
    // and moves them to the third aside name.
    EXPECT_FALSE(store.update([](int&) -> Result<Unit> { return Unit{}; }).ok());
    ASSERT_TRUE(store.save(7).ok());
    EXPECT_EQ(read_file(dir / "n.json").value(), "7");
    EXPECT_EQ(read_file(dir / "n.json.bad").value(), "measured by hand, do not lose");
    EXPECT_EQ(read_file(dir / "n.json.2.bad").value(), "second bad");
    EXPECT_EQ(read_file(dir / "n.json.3.bad").value(), "third \xff bad");
    EXPECT_EQ(testing::names_in(dir.path()),
              (std::vector<std::string>{".n.json.lock", "n.json", "n.json.2.bad", "n.json.3.bad",
                                        "n.json.bad"}));
}

// Makes the listed system calls fail with `err` in this process from now on.
bool refuse_syscalls(std::initializer_list<int> calls, int err) {
    // The filter first loads the system call number; each refused call then adds a compare and a
    // return.
    std::vector<sock_filter> prog{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (int nr : calls) {
        // On a match the jump skips 0 instructions and reaches the errno return; otherwise it
        // skips 1, past that return to the next compare.
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(nr), 0, 1));
        prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(err)));
    }
    // Reached by calls that matched no compare. Without it the program would have no final return
    // and the kernel would reject it.
    prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog fprog{static_cast<unsigned short>(prog.size()), prog.data()};
    // An unprivileged process may install a filter only after giving up new privileges, so this
    // call comes first. Filters add up and the stricter answer wins, so a second call of this
    // function keeps the refusals of the first.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}

// In a child process: a filesystem that refuses RENAME_NOREPLACE (and, with `no_links`, hard
// links too) still gets every unusable file kept aside, none replacing another.
[[noreturn]] void keep_aside_without_noreplace(const fs::path& dir, bool no_links) {
    // A test assertion failing in the child would not be counted by the parent, so failures go out
    // as a message and exit code 1. _Exit skips the exit handlers inherited from the parent.
    auto check = [](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            std::_Exit(1);
        }
    };
    auto aside_is = [](const fs::path& file, const fs::path& expected) {
        auto aside = keep_aside(file);
        return aside.ok() && *aside == expected;
    };
    auto text_is = [](const fs::path& file, std::string_view expected) {
        auto text = read_file(file);
        return text.ok() && *text == expected;
    };
    // EINVAL is how renameat2 reports a flag the filesystem does not support, and EPERM is how
    // link reports a filesystem without hard links.
    check(refuse_syscalls({__NR_renameat2}, EINVAL), "seccomp");
    if (no_links) check(refuse_syscalls({__NR_link, __NR_linkat}, EPERM), "seccomp links");
    const fs::path file = dir / "n.json";
    put(file, "first");
    check(aside_is(file, dir / "n.json.bad"), "first aside");
    put(file, "second");
    check(aside_is(file, dir / "n.json.2.bad"), "second aside");
    // Moving by link or copy can leave both names behind; the file must end up under its aside
    // name only.
    check(!fs::exists(file), "old name gone");
    check(text_is(dir / "n.json.bad", "first"), "first kept");
    check(text_is(dir / "n.json.2.bad", "second"), "second kept");
    // The same again through save(), which has to set the old file aside and put the new one in
    // place under the filter.
    JsonStoreFile<int> store(file, kCounter);
    put(file, "third");
    check(store.save(4).ok(), "save over an unparsable file");
    check(text_is(file, "4"), "saved");
    check(text_is(dir / "n.json.3.bad", "third"), "third kept");
    std::_Exit(0);
}

TEST(StoreFileDeathTest, KeptAsideWhereTheFilesystemLacksNoReplaceRenames) {
    // One directory per run, since both runs expect the numbering to start at n.json.bad.
    testing::TempDir with_links, without_links;
    // The statement runs in a child process, so the filter ends with it. Exit code 0 is reached
    // only after every check has passed.
    EXPECT_EXIT(keep_aside_without_noreplace(with_links.path(), false),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(keep_aside_without_noreplace(without_links.path(), true),
                ::testing::ExitedWithCode(0), "");
}

TEST(StoreFile, LinkedFileIsRewrittenWhereItPoints) {
    testing::TempDir dir;
    fs::create_directory(dir / "dotfiles");
    put(dir / "dotfiles" / "n.json", "1");
    // A relative target is resolved from the link's own directory, not from the working directory.
    fs::create_symlink("dotfiles/n.json", dir / "n.json");
    JsonStoreFile<int> store(dir / "n.json", kCounter);
    ASSERT_TRUE(store.save(2).ok());
    // Renaming a new file over the link would turn it into a plain file and leave the target at
    // its old value 1.
    EXPECT_TRUE(fs::is_symlink(dir / "n.json"));
    EXPECT_EQ(read_file(dir / "dotfiles" / "n.json").value(), "2");

    put(dir / "dotfiles" / "n.json", "damaged");
    ASSERT_TRUE(store.save(3).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "n.json"));
    EXPECT_EQ(read_file(dir / "dotfiles" / "n.json").value(), "3");
    EXPECT_EQ(read_file(dir / "dotfiles" / "n.json.bad").value(), "damaged");
    // The damaged copy went beside the target, so none appears here, while the lock file sits
    // beside the link.
    EXPECT_EQ(testing::names_in(dir.path()),
              (std::vector<std::string>{".n.json.lock", "dotfiles", "n.json"}));

    // A link that leads nowhere is replaced by the file.
    fs::create_symlink("dotfiles/gone.json", dir / "m.json");
    JsonStoreFile<int> dangling(dir / "m.json", kCounter);
    ASSERT_TRUE(dangling.save(4).ok());
    EXPECT_FALSE(fs::is_symlink(dir / "m.json"));
    EXPECT_EQ(read_file(dir / "m.json").value(), "4");
}

TEST(StoreFile, FailedChangeWritesNothing) {
    testing::TempDir dir;
    JsonStoreFile<int> store(dir / "n.json", kCounter);
    // The callback changes its value before failing, so the test shows that the change is dropped,
    // the error comes back unaltered and no file is created.
    auto answer = store.update([](int& n) -> Result<int> {
        n = 99;
        return Failure{"Profile 'x' not found"};
    });
    EXPECT_EQ(answer.error(), "Profile 'x' not found");
    EXPECT_FALSE(fs::exists(store.path()));
}

TEST(StoreFile, WriteFailuresCarryTheStoreTexts) {
    testing::TempDir dir;
    fs::create_directory(dir / "n.json");
    JsonStoreFile<int> store(dir / "n.json", kCounter,
                             StoreTexts{"Read failed", "Serialize failed", "Failed to write"});
    // The directory in the way makes the write fail, and the last of the three texts is its
    // prefix. The store below passes no texts and gets the default "Write failed".
    EXPECT_EQ(store.save(1).error(), "Failed to write: Is a directory (os error 21)");
    JsonStoreFile<int> nowhere(dir / "missing" / "n.json", kCounter);
    EXPECT_EQ(nowhere.save(1).error(), "Write failed: No such file or directory (os error 2)");
    // The failed save left no temporary file, did not move the directory aside and did not create
    // the missing parent.
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{".n.json.lock", "n.json"}));
}

TEST(StoreFile, ReplacedFileKeepsItsPermissions) {
    testing::TempDir dir;
    JsonStoreFile<int> store(dir / "n.json", kCounter);
    ASSERT_TRUE(store.save(1).ok());
    // A freshly created replacement would normally get its mode from the umask, so 0600 has to be
    // carried over from the old file.
    ASSERT_EQ(::chmod(store.path().c_str(), 0600), 0);
    ASSERT_TRUE(store.save(2).ok());
    struct stat st {};
    ASSERT_EQ(::stat(store.path().c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(StoreFile, ConcurrentUpdatesLoseNothing) {
    testing::TempDir dir;
    constexpr int kThreads = 4;
    constexpr int kEach = 30;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&dir] {
            // Each thread has its own store object: the lock belongs to the file.
            JsonStoreFile<int> store(dir / "n.json", kCounter);
            for (int i = 0; i < kEach; ++i) {
                // A fatal assertion returns only from this lambda, so a failure ends this thread's
                // loop and shows up in the total as well.
                ASSERT_TRUE(store
                                .update([](int& n) -> Result<Unit> {
                                    ++n;
                                    return Unit{};
                                })
                                .ok());
            }
        });
    }
    // The threads hold `dir` by reference and must end before it goes out of scope; the total is
    // final only then.
    for (auto& t : threads) t.join();
    JsonStoreFile<int> store(dir / "n.json", kCounter);
    // 4 threads with 30 increments make 120. Two updates reading the same number would lose one
    // and give less.
    EXPECT_EQ(store.load().value(), kThreads * kEach);
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{".n.json.lock", "n.json"}));
}

TEST(StoreFile, UpdatesFromManyProcessesAtOnceLoseNothing) {
    // Processes, not threads: the program and tvq-invoke write the same stores side by side.
    testing::TempDir dir;
    constexpr int kProcesses = 12;
    constexpr int kEach = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            JsonStoreFile<int> store(dir / "n.json", kCounter);
            for (int i = 0; i < kEach; ++i) {
                auto saved = store.update([](int& n) -> Result<Unit> {
                    ++n;
                    return Unit{};
                });
                if (!saved) std::_Exit(1);
            }
            // The child must leave here, or it would go on forking in the outer loop and run the
            // rest of the test.
            std::_Exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit status means something only after a normal exit, so a child killed by a signal
        // fails here too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    JsonStoreFile<int> store(dir / "n.json", kCounter);
    EXPECT_EQ(store.load().value(), kProcesses * kEach);
    EXPECT_EQ(testing::names_in(dir.path()), (std::vector<std::string>{".n.json.lock", "n.json"}));
}

}  // namespace
}  // namespace tvq
