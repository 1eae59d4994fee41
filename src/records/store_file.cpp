#include "records/store_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>

#include "utils/atomic_file.h"
#include "utils/utf8.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

std::string with_cause(std::string_view prefix, std::string_view cause) {
    std::string text(prefix);
    text += ": ";
    text += cause;
    return text;
}

// Renames `from` to `to` unless `to` exists (EEXIST then); answers 0 or the errno value.
// Filesystems without RENAME_NOREPLACE (NFS, eCryptfs, CIFS) refuse the flag with EINVAL:
// they get the same through a hard link, and those without hard links a rename once the
// name is seen to be free (the store's lock keeps this process from racing itself).
int rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (::link(from.c_str(), to.c_str()) == 0) {
        // Should the old name stay, the commit that follows replaces it all the same.
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The file a symbolic link leads to; the path itself when it is no link or leads nowhere.
fs::path link_target_or_self(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
    return real ? fs::path(real.get()) : path;
}

}  // namespace

Result<std::optional<std::string>> read_store_text(const fs::path& path,
                                                   std::string_view read_failed,
                                                   StoreBytes bytes_rule) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::optional<std::string>{};
    auto bytes = read_file(path);
    if (!bytes) return Failure{with_cause(read_failed, bytes.error())};
    if (bytes_rule == StoreBytes::Utf8 && !is_valid_utf8(*bytes)) {
        return Failure{with_cause(read_failed, "stream did not contain valid UTF-8")};
    }
    return std::optional<std::string>(std::move(bytes).value());
}

Result<fs::path> keep_aside(const fs::path& path) {
    const std::string name = path.filename().string();
    for (int n = 1; n <= 1000; ++n) {
        std::string aside = name;
        if (n > 1) {
            char digits[16];
            auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
            (void)ec;
            aside += '.';
            aside.append(digits, end);
        }
        aside += ".bad";
        const fs::path target = path.parent_path() / aside;
        const int err = rename_no_replace(path, target);
        if (err == 0) return target;
        if (err != EEXIST) return Failure{os_error_text(err)};
    }
    return Failure{os_error_text(EEXIST)};
}

namespace {

std::mutex& process_lock(const fs::path& path) {
    static std::mutex registry_mutex;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::lock_guard guard(registry_mutex);
    auto& slot = locks[path.lexically_normal().string()];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

}  // namespace

StoreLock::StoreLock(const fs::path& path) : in_process_(process_lock(path)) {
    fs::path store = path.lexically_normal();
    if (store.filename().empty()) store = store.parent_path();  // "dir/"
    const fs::path lock_path = store.parent_path() / ("." + store.filename().string() + ".lock");
    fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A lock file that is there but cannot be written (a read-only mount) still locks.
    if (fd_ < 0) fd_ = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the flock
}

Status replace_store_text(const fs::path& link_or_file, std::string_view text,
                          const std::function<bool(std::string_view)>& parses,
                          std::string_view write_failed) {
    // A store file that is a symbolic link (a dotfile manager's, say) is rewritten where it
    // points, as an in-place write would, instead of being replaced by a plain file.
    const fs::path path = link_target_or_self(link_or_file);
    // Under the store's lock no other write of it is under way: a temporary of it is what a
    // killed write left (between naming its file and putting it in place).
    remove_temporaries_of(path);
    auto file = AtomicFile::create(path);
    if (!file) return Failure{with_cause(write_failed, file.error())};
    if (auto w = file->write(text); !w) return Failure{with_cause(write_failed, w.error())};
    // Only a file that could be read and does not parse is kept; an unreadable one is simply
    // replaced, as the new content was asked for.
    if (auto old = read_file(path); old && (!is_valid_utf8(*old) || !parses(*old))) {
        if (auto aside = keep_aside(path); !aside) {
            return Failure{with_cause(write_failed, aside.error())};
        }
    }
    if (auto c = file->commit(); !c) return Failure{with_cause(write_failed, c.error())};
    return ok_status();
}

}  // namespace tvq
