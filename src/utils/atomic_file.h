#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tvq {

// The most a store file (settings, presets, profiles, templates, window state) may hold.
inline constexpr uint64_t kMaxStoreFileBytes = uint64_t(64) << 20;
// The most a source image file may hold (a 100-megapixel JPEG is far below it; a TIFF that the
// decoder's sample budget accepts is too).
inline constexpr uint64_t kMaxImageFileBytes = uint64_t(2) << 30;

// A file descriptor, closed when dropped.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    // Gives the descriptor up to a new owner (libtiff, stdio).
    int release();

  private:
    int fd_ = -1;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Every file the program reads goes through here. The path is opened without blocking, so a
// FIFO or a device named like a photo cannot stall the caller; links are followed; anything
// but a regular file is refused ("PATH is not a regular file"; a folder with the system's
// "Is a directory"), and so is one larger than
// `max_bytes` ("PATH is too large: N bytes, at most M"). Other failures are the system's text.
Result<FileDescriptor> open_regular_file(const std::filesystem::path& path, uint64_t max_bytes);

// The same, as a stdio stream reading through an 8 KiB buffer.
Result<FilePtr> open_regular_stream(const std::filesystem::path& path, uint64_t max_bytes);

// Reads a whole regular file of at most `max_bytes` (a file that grows past it while it is read
// is refused too) with the failures above.
Result<std::string> read_file(const std::filesystem::path& path,
                              uint64_t max_bytes = kMaxStoreFileBytes);

// Whether a file may be written at `target`: nothing there yet, or a regular file (links
// followed). A device, FIFO or socket is refused ("PATH is not a regular file"), a folder with
// the system's "Is a directory".
Status check_write_target(const std::filesystem::path& target);

// A file written in the target's folder and put in place only when every write and the close
// succeeded. Where the file system allows it, the file has no name until the commit (it
// cannot be left behind by a killed process); elsewhere (network shares, FAT) it is a hidden
// temporary ".tolvance-tmp-NAME.XXXXXXXXXX" beside the target. Such a temporary that a killed
// process left stays until the next file is written in that folder after it is a day old,
// which removes it: leftovers never pile up, and a slow write still going on is never taken.
// Dropped without commit(), it leaves the old target and no partial file.
class AtomicFile {
  public:
    // Refuses a target that is not a regular file; the target's folder must exist.
    static Result<AtomicFile> create(const std::filesystem::path& target);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    const std::filesystem::path& target() const { return target_; }
    // Read-write, so libraries that write through the descriptor (libtiff) may read back.
    int fd() const { return fd_; }

    // Appends bytes; every short write and error is reported.
    Status write(std::string_view bytes);
    Status write(const void* data, size_t size);

    // Flushes to disk, closes and puts the file in place of the target.
    Status commit();

    // The two steps of commit() apart, for a set of files that goes in place at once: stage()
    // flushes, closes and gives the file a hidden temporary name beside its target (where it
    // stays, whole, should the process be killed); place() then renames it over the target.
    // Dropped in between, the temporary goes and the target stays as it was.
    Status stage();
    Status place();
    // Flushes the bytes to disk ahead of stage(), which then has only the name to give.
    Status sync();

  private:
    friend Result<AtomicFile> create_named_atomic_file(const std::filesystem::path& target);
    AtomicFile() = default;
    void discard();
    Status fail_with(int err);
    Status stage_by_copy();

    std::filesystem::path target_;
    std::filesystem::path temp_path_;  // empty while the file has no name
    int fd_ = -1;
    bool committed_ = false;
    bool synced_ = false;
};

// Writes the whole content atomically; the file gets the bits 0666 before the umask.
Status write_file_atomic(const std::filesystem::path& target, std::string_view content);

// Removes the temporaries that writes in `dir` left behind when they were killed: files of the
// writer's own name shape (the program's prefix, so never a user's file), owned by this user, last
// changed more than `older_than_seconds` ago. Answers how many went.
size_t remove_stale_temporaries(const std::filesystem::path& dir, int64_t older_than_seconds);

// Removes every temporary that writes of `target` left, whatever their age: only for a caller
// that holds the lock every writer of `target` takes (a store's), so that none is in use.
size_t remove_temporaries_of(const std::filesystem::path& target);

// The named-temporary form of AtomicFile, which file systems without unnamed files get.
Result<AtomicFile> create_named_atomic_file(const std::filesystem::path& target);

// The system's message for an errno value, without the locale (e.g. "No such file or
// directory (os error 2)").
std::string os_error_text(int errnum);

}  // namespace tvq
