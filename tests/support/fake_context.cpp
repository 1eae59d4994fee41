/*
 * Gives tests a private folder on disk and a log of emitted events. Destroying a FakeContext
 * deletes the folder and its contents, so its paths must not be used afterwards. One mutex guards
 * the log, so threads may emit while a test reads.
 */
#include "support/fake_context.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

namespace tvq::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tvq-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so the pattern must be a writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

FakeContext::FakeContext() = default;

Result<std::filesystem::path> FakeContext::data_home() const {
    return root_.path() / "data";
}

Result<std::filesystem::path> FakeContext::config_home() const {
    return root_.path() / "config";
}

Status FakeContext::emit(std::string_view event, std::string_view payload_json) {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), std::string(payload_json));
    return ok_status();
}

std::vector<std::pair<std::string, std::string>> FakeContext::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

}  // namespace tvq::testing
