#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/app_context.h"

namespace tvq::testing {

// A private temporary folder removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The names of the entries of a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);

// An application context with its data and config homes in a temporary folder and an
// emitter that records every event.
class FakeContext : public AppContext {
  public:
    FakeContext();

    Result<std::filesystem::path> data_home() const override;
    Result<std::filesystem::path> config_home() const override;
    Status emit(std::string_view event, std::string_view payload_json) override;

    const std::filesystem::path& root() const { return root_.path(); }
    std::vector<std::pair<std::string, std::string>> events() const;

  private:
    TempDir root_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace tvq::testing
