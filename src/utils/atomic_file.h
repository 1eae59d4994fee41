#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tvq {

// A file written beside its target under a temporary name and renamed over the target only
// when every write and the close succeeded. Dropped without commit(), it removes the
// temporary file, so a failure leaves the old target and no partial file.
class AtomicFile {
  public:
    // Creates the temporary file in the target's folder (which must exist).
    static Result<AtomicFile> create(const std::filesystem::path& target);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // The temporary file, for libraries that write by path (the descriptor stays open).
    const std::filesystem::path& temp_path() const { return temp_path_; }
    const std::filesystem::path& target() const { return target_; }
    int fd() const { return fd_; }

    // Appends bytes; every short write and error is reported.
    Status write(std::string_view bytes);
    Status write(const void* data, size_t size);

    // Flushes to disk, closes and renames over the target.
    Status commit();

  private:
    AtomicFile() = default;
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temp_path_;
    int fd_ = -1;
    bool committed_ = false;
};

// Writes the whole content atomically; the file gets the bits 0666 before the umask.
Status write_file_atomic(const std::filesystem::path& target, std::string_view content);

// Reads a whole file; the error text is the system's message.
Result<std::string> read_file(const std::filesystem::path& path);

// The system's message for an errno value, without the locale (e.g. "No such file or
// directory (os error 2)").
std::string os_error_text(int errnum);

}  // namespace tvq
