#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace tvq::testing {

// The arguments the page sends for `command`, as its own test records them.
inline nlohmann::json page_args(const std::string& command) {
    const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path().parent_path() /
                                       "data" / "page_command_args.json";
    std::ifstream in(file);
    const nlohmann::json calls = nlohmann::json::parse(in);
    for (const nlohmann::json& call : calls) {
        if (call[0] == command) return call[1];
    }
    ADD_FAILURE() << "no recorded arguments for " << command;
    return nlohmann::json::object();
}

}  // namespace tvq::testing
