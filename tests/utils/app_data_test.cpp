/*
 * Checks how the app's data and config folders are found, created and reported when they cannot be
 * made. The home rules are tested as plain functions of two strings, the rest through a
 * FakeContext whose homes lie under its own root. Failures are provoked by putting files where
 * folders belong or by a context without homes, and the full error texts are compared, so a change
 * of wording fails here too.
 */
#include "utils/app_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/fake_context.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// The mask can only be read by setting it, so it is zero for a moment and put back at once; no
// other thread may create files in between.
mode_t current_umask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Drops the file type bits and keeps the permission, set-id and sticky bits: 040755 for a
    // folder becomes 0755.
    return st.st_mode & 07777;
}

TEST(AppData, HomesFollowXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* data;
        const char* config;
    };
    // An unset, empty or relative XDG value counts as absent and the path is built from the home
    // folder instead; only the absolute one in the first row is taken as it stands.
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data", "/x/data"},
        {nullptr, "/home/u", "/home/u/.local/share", "/home/u/.config"},
        {"", "/home/u", "/home/u/.local/share", "/home/u/.config"},
        {"relative/dir", "/home/u", "/home/u/.local/share", "/home/u/.config"},
        {"./x", "/home/u", "/home/u/.local/share", "/home/u/.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        auto data = data_home_from(c.xdg, c.home);
        auto config = config_home_from(c.xdg, c.home);
        ASSERT_TRUE(data.ok());
        ASSERT_TRUE(config.ok());
        EXPECT_EQ(data->string(), c.data);
        EXPECT_EQ(config->string(), c.config);
    }
}

TEST(AppData, MissingHomeFallsBackToPasswordDatabase) {
    // An empty home is treated like a missing one. The account's real home differs between
    // machines, so only the shape of the path is checked.
    auto data = data_home_from(nullptr, "");
    ASSERT_TRUE(data.ok());
    EXPECT_TRUE(data->is_absolute());
    EXPECT_EQ(data->filename(), "share");
}

TEST(AppData, FolderIsCreatedWithParentsOnEveryAccess) {
    testing::FakeContext ctx;
    auto dir = app_data_dir(ctx);
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_EQ(*dir, ctx.root() / "data" / "com.tolvance.desktop");
    EXPECT_TRUE(fs::is_directory(*dir));
    // The expected mode follows the umask of the run: 022 gives 0755, 077 gives 0700. The parent
    // made on the way must have the same mode.
    EXPECT_EQ(mode_of(*dir), 0777 & ~current_umask());
    EXPECT_EQ(mode_of(ctx.root() / "data"), 0777 & ~current_umask());

    // Removing the whole data home between two calls shows that the folder is made again and not
    // remembered as existing.
    fs::remove_all(ctx.root() / "data");
    ASSERT_TRUE(app_data_dir(ctx).ok());
    EXPECT_TRUE(fs::is_directory(*dir));

    auto sub = app_data_subdir(ctx, "presets", "Failed to create presets dir");
    ASSERT_TRUE(sub.ok());
    EXPECT_TRUE(fs::is_directory(*dir / "presets"));

    auto config = app_config_dir(ctx);
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(*config, ctx.root() / "config" / "com.tolvance.desktop");
    EXPECT_TRUE(fs::is_directory(*config));
}

TEST(AppData, CreationFailuresCarryTheirTexts) {
    testing::FakeContext ctx;
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // first call. A file used as a parent folder gives error 20, and the caller's text replaces
    // only the part before the colon.
    std::ofstream(ctx.root() / "data") << "a file where the data home should be";
    auto dir = app_data_dir(ctx);
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), "Failed to create dir: Not a directory (os error 20)");
    auto templates = app_data_dir(ctx, "Failed to create app data dir");
    EXPECT_EQ(templates.error(), "Failed to create app data dir: Not a directory (os error 20)");
    auto sub = app_data_subdir(ctx, "presets", "Failed to create presets dir");
    EXPECT_EQ(sub.error(), "Failed to create presets dir: Not a directory (os error 20)");
}

TEST(AppData, ExistingFileInPlaceOfTheFolderIsRefused) {
    testing::FakeContext ctx;
    fs::create_directories(ctx.root() / "data");
    // Here the last component itself is the file, so the error is 17 and not the 20 that a file
    // higher up gives.
    std::ofstream(ctx.root() / "data" / "com.tolvance.desktop") << "x";
    EXPECT_EQ(app_data_dir(ctx).error(), "Failed to create dir: File exists (os error 17)");
}

// A FakeContext that knows neither home, to reach the errors that come before any folder is
// created.
class HomelessContext : public testing::FakeContext {
  public:
    Result<fs::path> data_home() const override { return Failure{"unknown path"}; }
    Result<fs::path> config_home() const override { return Failure{"unknown path"}; }
};

TEST(AppData, UnknownHomeIsReported) {
    HomelessContext ctx;
    // The lookup fails before anything is created, so the caller's own text about the logos folder
    // does not appear.
    EXPECT_EQ(app_data_dir(ctx).error(), "Failed to get app data dir: unknown path");
    EXPECT_EQ(app_data_subdir(ctx, "logos", "Failed to create logos dir").error(),
              "Failed to get app data dir: unknown path");
    EXPECT_EQ(app_config_dir(ctx).error(), "Failed to get app config dir: unknown path");
}

}  // namespace
}  // namespace tvq
