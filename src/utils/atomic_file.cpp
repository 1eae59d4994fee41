#include "utils/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

#include "utils/memory_budget.h"
#include "utils/numbers.h"
#include "utils/utf8.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

constexpr size_t kStreamBufferSize = 8 * 1024;
// The program's own prefix: a user's file never starts with it, so the clean-up of stale
// temporaries takes nothing but what this program left.
constexpr std::string_view kTempPrefix = ".tolvance-tmp-";
constexpr size_t kTempSuffixLength = 10;
constexpr int64_t kStaleAfterSeconds = 24 * 60 * 60;

std::string random_suffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s(kTempSuffixLength, '0');
    for (auto& c : s) c = kDigits[rng() % 36];
    return s;
}

fs::path folder_of(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// ".tolvance-tmp-NAME.": the temporary name carries (the start of) the target's name; cut, it
// stays within the name limit whenever the target's own name does.
std::string temp_stem(const fs::path& target) {
    std::string name = target.filename().string();
    if (name.size() > 100) name.resize(100);
    return std::string(kTempPrefix) + name + ".";
}

bool is_temp_name(std::string_view name) {
    if (!name.starts_with(kTempPrefix) ||
        name.size() < kTempPrefix.size() + 1 + kTempSuffixLength) {
        return false;
    }
    const std::string_view suffix = name.substr(name.size() - kTempSuffixLength);
    if (name[name.size() - kTempSuffixLength - 1] != '.') return false;
    for (char c : suffix) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// A folder gets the system's own words, which say it as plainly.
Failure not_regular(const fs::path& path, mode_t mode) {
    if (S_ISDIR(mode)) return Failure{os_error_text(EISDIR)};
    return Failure{echo_path(path) + " is not a regular file"};
}

Failure too_large(const fs::path& path, uint64_t size, uint64_t max_bytes) {
    return Failure{echo_path(path) + " is too large: " + uint_text(size) + " bytes, at most " +
                   uint_text(max_bytes)};
}

// Links an unnamed file in at `path`; fails with EEXIST when the name is taken.
int link_unnamed(int fd, const fs::path& path) {
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return errno;
    // Without the privilege AT_EMPTY_PATH needs, the descriptor's /proc entry does the same.
    const std::string proc = "/proc/self/fd/" + uint_text(uint32_t(fd));
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

}  // namespace

std::string os_error_text(int errnum) {
    // strerrordesc_np is locale-independent, unlike strerror under a German locale.
    const char* desc = strerrordesc_np(errnum);
    std::string text = desc ? desc : "Unknown error";
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, errnum);
    (void)ec;
    text += " (os error ";
    text.append(buf, end);
    text += ")";
    return text;
}

// ---- Reading ----

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

Result<FileDescriptor> open_regular_file(const fs::path& path, uint64_t max_bytes) {
    // O_NONBLOCK: opening a FIFO without a writer, or a device that waits for a line, returns
    // at once instead of hanging; O_NOCTTY: a terminal never becomes ours.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return Failure{os_error_text(errno)};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Failure{os_error_text(errno)};
    if (!S_ISREG(st.st_mode)) return not_regular(path, st.st_mode);
    if (uint64_t(st.st_size) > max_bytes) return too_large(path, uint64_t(st.st_size), max_bytes);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

Result<FilePtr> open_regular_stream(const fs::path& path, uint64_t max_bytes) {
    auto fd = open_regular_file(path, max_bytes);
    if (!fd) return fd.failure();
    std::FILE* f = ::fdopen(fd->get(), "rb");
    if (!f) return Failure{os_error_text(errno)};
    fd->release();
    std::setvbuf(f, nullptr, _IOFBF, kStreamBufferSize);
    return FilePtr(f);
}

Result<std::string> read_file(const fs::path& path, uint64_t max_bytes) {
    auto fd = open_regular_file(path, max_bytes);
    if (!fd) return fd.failure();
    std::string out;
    struct stat st {};
    if (::fstat(fd->get(), &st) == 0 && st.st_size > 0) {
        if (!fits_available_memory(uint64_t(st.st_size))) {
            return Failure{"Not enough memory to read " + echo_path(path) + " (" +
                           uint_text(uint64_t(st.st_size)) + " bytes)"};
        }
        out.reserve(size_t(st.st_size));
    }
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd->get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure{os_error_text(errno)};
        }
        if (n == 0) break;
        if (out.size() + size_t(n) > max_bytes) {
            return too_large(path, out.size() + size_t(n), max_bytes);
        }
        out.append(buf, size_t(n));
    }
    return out;
}

// ---- Writing ----

Status check_write_target(const fs::path& target) {
    struct stat st {};
    // A missing file or a link to nowhere may be written; whatever else cannot be looked at
    // fails when the file is created, with the system's reason.
    if (::stat(target.c_str(), &st) != 0) return ok_status();
    if (!S_ISREG(st.st_mode)) return not_regular(target, st.st_mode);
    return ok_status();
}

Result<AtomicFile> create_named_atomic_file(const fs::path& target) {
    AtomicFile file;
    file.target_ = target;
    const fs::path dir = folder_of(target);
    const std::string stem = temp_stem(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto candidate = dir / (stem + random_suffix());
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.fd_ = fd;
            file.temp_path_ = std::move(candidate);
            return file;
        }
        if (errno != EEXIST) return Failure{os_error_text(errno)};
    }
    return Failure{os_error_text(EEXIST)};
}

Result<AtomicFile> AtomicFile::create(const fs::path& target) {
    if (auto st = check_write_target(target); !st) return st.failure();
    const fs::path dir = folder_of(target);
    // Reading a folder's names costs little beside writing a file; only names of our shape
    // are looked at further.
    remove_stale_temporaries(dir, kStaleAfterSeconds);
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
        AtomicFile file;
        file.target_ = target;
        file.fd_ = fd;
        return file;
    }
    // File systems without unnamed files answer one of these; anything else is a real reason.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return Failure{os_error_text(errno)};
    }
    return create_named_atomic_file(target);
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_path_(std::move(other.temp_path_)),
      fd_(other.fd_),
      committed_(other.committed_),
      synced_(other.synced_) {
    other.fd_ = -1;
    other.temp_path_.clear();
    other.committed_ = true;
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temp_path_ = std::move(other.temp_path_);
        fd_ = other.fd_;
        committed_ = other.committed_;
        synced_ = other.synced_;
        other.fd_ = -1;
        other.temp_path_.clear();
        other.committed_ = true;
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
}

Status AtomicFile::write(std::string_view bytes) {
    return write(bytes.data(), bytes.size());
}

Status AtomicFile::write(const void* data, size_t size) {
    if (fd_ < 0) return Failure{os_error_text(EBADF)};
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure{os_error_text(errno)};
        }
        if (n == 0) return Failure{os_error_text(ENOSPC)};
        p += n;
        size -= static_cast<size_t>(n);
    }
    return ok_status();
}

Status AtomicFile::commit() {
    if (fd_ < 0) return Failure{os_error_text(EBADF)};
    struct stat old {};
    if (temp_path_.empty() && ::stat(target_.c_str(), &old) != 0 && errno == ENOENT) {
        // Unnamed, and the name is free: linked straight in, no temporary name ever shows.
        if (::fsync(fd_) != 0 && errno != EINVAL) return fail_with(errno);
        const int err = link_unnamed(fd_, target_);
        if (err == 0) {
            const int rc = ::close(fd_);
            fd_ = -1;
            committed_ = true;
            if (rc != 0) {
                // The data was synced; a failing close after it still means a doubtful file.
                const int close_err = errno;
                ::unlink(target_.c_str());
                return Failure{os_error_text(close_err)};
            }
            return ok_status();
        }
        if (err != EEXIST && err != EPERM && err != EOPNOTSUPP && err != EMLINK) {
            return fail_with(err);
        }
        // Taken meanwhile, or no links on this file system: the way every other file goes.
    }
    if (auto staged = stage(); !staged) return staged;
    return place();
}

Status AtomicFile::sync() {
    if (fd_ < 0) return Failure{os_error_text(EBADF)};
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail_with(errno);
    synced_ = true;
    return ok_status();
}

Status AtomicFile::stage() {
    if (!synced_) {
        if (auto synced = sync(); !synced) return synced;
    }
    // A replaced file keeps its permission bits; a new one has 0666 before the umask from
    // its creation. (Reading the umask would mean setting it, which races other threads.)
    struct stat old {};
    const bool replaces = ::stat(target_.c_str(), &old) == 0;
    if (replaces && !S_ISREG(old.st_mode)) {
        // Something took the target's place while the file was written.
        discard();
        return not_regular(target_, old.st_mode);
    }
    if (replaces) ::fchmod(fd_, old.st_mode & 07777);
    if (temp_path_.empty()) {
        const fs::path dir = folder_of(target_);
        const std::string stem = temp_stem(target_);
        int err = EEXIST;
        for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
            fs::path candidate = dir / (stem + random_suffix());
            err = link_unnamed(fd_, candidate);
            if (err == 0) temp_path_ = std::move(candidate);
        }
        if (err == EPERM || err == EOPNOTSUPP || err == EMLINK) return stage_by_copy();
        if (err != 0) return fail_with(err);
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) return fail_with(errno);
    return ok_status();
}

Status AtomicFile::place() {
    if (temp_path_.empty() || committed_) return Failure{os_error_text(EBADF)};
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) return fail_with(errno);
    committed_ = true;
    temp_path_.clear();
    return ok_status();
}

Status AtomicFile::fail_with(int err) {
    discard();
    return Failure{os_error_text(err)};
}

Status AtomicFile::stage_by_copy() {
    // A file system that makes unnamed files but cannot link them: the bytes go to a named
    // temporary, which then stands in for this file.
    auto named = create_named_atomic_file(target_);
    if (!named) {
        discard();
        return named.failure();
    }
    char buf[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail_with(errno);
        if (n == 0) break;
        if (auto w = named->write(buf, size_t(n)); !w) {
            discard();
            return w;
        }
        at += n;
    }
    struct stat own {};
    if (::fstat(fd_, &own) == 0) ::fchmod(named->fd(), own.st_mode & 07777);
    *this = std::move(named).value();
    return stage();
}

Status write_file_atomic(const fs::path& target, std::string_view content) {
    auto file = AtomicFile::create(target);
    if (!file) return file.failure();
    if (auto w = file->write(content); !w) return w;
    return file->commit();
}

namespace {

// Removes the regular files of this user in `dir` with temporary names that `doomed(name, stat)`
// picks; answers how many went.
template <class Doomed>
size_t remove_own_temporaries(const fs::path& dir, const Doomed& doomed) {
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return 0;
    DIR* d = ::fdopendir(dir_fd);
    if (!d) {
        ::close(dir_fd);
        return 0;
    }
    const uid_t me = ::geteuid();
    size_t removed = 0;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name = entry->d_name;
        if (!is_temp_name(name)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me || !doomed(name, st)) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

}  // namespace

size_t remove_stale_temporaries(const fs::path& dir, int64_t older_than_seconds) {
    const time_t now = ::time(nullptr);
    return remove_own_temporaries(dir, [&](std::string_view, const struct stat& st) {
        return int64_t(now) - int64_t(st.st_mtime) > older_than_seconds;
    });
}

size_t remove_temporaries_of(const fs::path& target) {
    const std::string stem = temp_stem(target);
    return remove_own_temporaries(
        folder_of(target), [&](std::string_view name, const struct stat&) {
            return name.starts_with(stem) && name.size() == stem.size() + kTempSuffixLength;
        });
}

}  // namespace tvq
