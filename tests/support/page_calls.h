#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "utils/atomic_file.h"

namespace tvq::testing {

// The page's own tests record its calls and their arguments here, [name, args] each.
inline const std::filesystem::path kPageCallsFile =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "page_command_args.json";

// The core's commands the page calls without arguments (those are not in the file), and the
// bridge's own "ping".
inline const std::set<std::string> kCalledWithoutArguments = {
    "ping",
    "get_app_info",
    "take_pending_open_files",
    "check_for_updates",
    "load_settings",
    "get_recent_files",
    "list_presets",
    "list_logos",
    "cancel_export",
    "list_collage_templates",
    "list_calibration_profiles",
};

inline nlohmann::json read_json_file(const std::filesystem::path& file) {
    auto text = read_file(file);
    if (!text) ADD_FAILURE() << file << ": " << text.error();
    return text ? nlohmann::json::parse(text.value()) : nlohmann::json();
}

// What the program sends the page, kept as tests/data/<name> for the page's tests to check
// against the types the page declares: a change fails here until the file is written anew
// with TVQ_WRITE_ANSWERS=1.
inline void expect_as_kept(const std::string& name, const nlohmann::json& sent) {
    const std::filesystem::path kept = kPageCallsFile.parent_path() / name;
    if (std::getenv("TVQ_WRITE_ANSWERS") != nullptr) {
        ASSERT_TRUE(write_file_atomic(kept, sent.dump(2) + "\n").ok());
    }
    EXPECT_EQ(read_json_file(kept), sent)
        << "what the program sends the page changed: write " << kept
        << " anew with TVQ_WRITE_ANSWERS=1 and let the page's tests check it";
}

}  // namespace tvq::testing
