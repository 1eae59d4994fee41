#include "utils/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

namespace tvq {
namespace {

std::string random_suffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s(10, '0');
    for (auto& c : s) c = kDigits[rng() % 36];
    return s;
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

Result<AtomicFile> AtomicFile::create(const std::filesystem::path& target) {
    AtomicFile file;
    file.target_ = target;
    const auto dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // The temporary name carries (the start of) the target's name; cut, it stays within the
    // name limit whenever the target's own name does.
    std::string name = target.filename().string();
    if (name.size() > 100) name.resize(100);
    const std::string stem = "." + name + ".tmp-";
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto candidate = dir / (stem + random_suffix());
        // Read-write: libraries that write through the descriptor (libtiff) may read back.
        int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.fd_ = fd;
            file.temp_path_ = std::move(candidate);
            return file;
        }
        if (errno != EEXIST) return Failure{os_error_text(errno)};
    }
    return Failure{os_error_text(EEXIST)};
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_path_(std::move(other.temp_path_)),
      fd_(other.fd_),
      committed_(other.committed_) {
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
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        int err = errno;
        discard();
        return Failure{os_error_text(err)};
    }
    // A replaced file keeps its permission bits; a new one has 0666 before the umask from
    // its creation. (Reading the umask would mean setting it, which races other threads.)
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd_, old.st_mode & 07777);
    }
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
        int err = errno;
        discard();
        return Failure{os_error_text(err)};
    }
    if (::rename(temp_path_.c_str(), target_.c_str()) != 0) {
        int err = errno;
        discard();
        return Failure{os_error_text(err)};
    }
    committed_ = true;
    temp_path_.clear();
    return ok_status();
}

Status write_file_atomic(const std::filesystem::path& target, std::string_view content) {
    auto file = AtomicFile::create(target);
    if (!file) return file.failure();
    if (auto w = file->write(content); !w) return w;
    return file->commit();
}

Result<std::string> read_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure{os_error_text(errno)};
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Failure{os_error_text(EISDIR)};
    }
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return Failure{os_error_text(err)};
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace tvq
