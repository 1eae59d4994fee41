/*
 * Builds an EnvContext under a controlled environment and checks the folders, the event forwarding
 * and the starting state it reports. The ScopedEnv guards are declared before the context, so they
 * outlive it and put the variables back at the end of the test.
 */
#include "base/env_context.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace tvq {
namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because setenv may invalidate the pointer getenv returned. An
        // unset variable leaves old_ empty, which differs from one set to "".
        if (const char* old = getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Kept as a pointer, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(EnvContextTest, TakesItsHomesFromTheEnvironmentAndForwardsEvents) {
    ScopedEnv home("HOME", "/home/anna");
    ScopedEnv data("XDG_DATA_HOME", "/srv/data");
    ScopedEnv config("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
    std::string seen;
    EnvContext ctx([&](std::string_view event, std::string_view payload) {
        seen = std::string(event) + " " + std::string(payload);
        return ok_status();
    });
    ASSERT_TRUE(ctx.data_home());
    EXPECT_EQ(*ctx.data_home(), "/srv/data");
    ASSERT_TRUE(ctx.config_home());
    EXPECT_EQ(*ctx.config_home(), "/home/anna/.config");
    EXPECT_TRUE(ctx.emit("export-progress", R"({"step":1})"));
    EXPECT_EQ(seen, R"(export-progress {"step":1})");
    // Nothing in this test sets a language, so this pins the default.
    EXPECT_EQ(ctx.app_lang().lang, "de");
    EXPECT_FALSE(ctx.export_control().cancel);
    // The pending list exists but holds nothing, which is not the same as having no list.
    EXPECT_TRUE(ctx.open_files().pending.has_value());
    EXPECT_TRUE(ctx.open_files().pending->empty());
}

}  // namespace
}  // namespace tvq
