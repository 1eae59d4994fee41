#pragma once

#include <filesystem>
#include <string>

#include "support/fake_context.h"

namespace tvq::testing {

// A tmpfs of a few KiB mounted on a private folder, for writes that must fail with a full disk,
// in a mount namespace of the test process's own (no other process sees it, and it goes with
// the process however that ends). Mounting needs privileges; where they are missing,
// available() is false and `why` says so.
class TinyFileSystem {
  public:
    explicit TinyFileSystem(size_t kib = 64);
    ~TinyFileSystem();
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool available() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

  private:
    TempDir dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace tvq::testing
