/*
 * Each folder is found in two steps: a home path is worked out from environment values, then the
 * application's folder is appended and made on disk. The pure functions take the values as
 * arguments, and the *_from_environment pair feeds them from getenv. The app_* functions take the
 * home from the context instead, so they don't read the environment here. Failures travel back as
 * text, with a prefix added at the step that knows what was being attempted.
 */
#include "utils/app_data.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "utils/atomic_file.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

bool is_set(const char* value) {
    return value != nullptr && value[0] != '\0';
}

Result<fs::path> home_folder(const char* home) {
    if (is_set(home)) return fs::path(home);
    // Without HOME, the password database names the home folder.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // A size of -1 means the system states no limit, so the search starts at 16384 bytes.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    // ERANGE means the entry did not fit. The buffer doubles from 16384 up to 1 MiB, which is
    // still tried before giving up.
    while (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == ERANGE &&
           buf.size() < (1u << 20)) {
        buf.resize(buf.size() * 2);
    }
    // A failed lookup and a user without an entry both leave `found` null. The path copies pw_dir,
    // which points into `buf`.
    if (found != nullptr && is_set(found->pw_dir)) return fs::path(found->pw_dir);
    return Failure{"unknown path"};
}

Result<fs::path> xdg_home(const char* xdg_value, const char* home, const char* fallback) {
    // A relative value such as "data" is ignored, as if unset.
    if (is_set(xdg_value) && xdg_value[0] == '/') return fs::path(xdg_value);
    auto base = home_folder(home);
    if (!base) return base.failure();
    return *base / fallback;
}

bool is_folder(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Result<fs::path> created(fs::path dir, std::string_view create_failure) {
    if (auto made = create_dir_all(dir); !made) {
        return Failure{std::string(create_failure) + ": " + made.error()};
    }
    return dir;
}

}  // namespace

Result<fs::path> data_home_from(const char* xdg_data_home, const char* home) {
    return xdg_home(xdg_data_home, home, ".local/share");
}

Result<fs::path> config_home_from(const char* xdg_config_home, const char* home) {
    return xdg_home(xdg_config_home, home, ".config");
}

Result<fs::path> data_home_from_environment() {
    return data_home_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

Result<fs::path> config_home_from_environment() {
    return config_home_from(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

Status create_dir_all(const fs::path& dir) {
    // As `mkdir -p`: try the folder itself first, make the parents only when they are missing.
    if (dir.empty()) return ok_status();
    if (::mkdir(dir.c_str(), 0777) == 0) return ok_status();
    // Saved at once, because the later calls may overwrite errno.
    int err = errno;
    // With only /x present, /x/a/b fails with ENOENT, the recursion makes /x/a, and the second
    // mkdir succeeds.
    if (err == ENOENT && dir.has_relative_path() && dir.parent_path() != dir) {
        if (auto parent = create_dir_all(dir.parent_path()); !parent) return parent;
        if (::mkdir(dir.c_str(), 0777) == 0) return ok_status();
        err = errno;
    }
    // Another thread or process may have made it meanwhile.
    if (is_folder(dir)) return ok_status();
    return Failure{os_error_text(err)};
}

Result<fs::path> app_data_dir(const AppContext& ctx, std::string_view create_failure) {
    auto home = ctx.data_home();
    if (!home) return Failure{"Failed to get app data dir: " + home.error()};
    return created(*home / kAppIdentifier, create_failure);
}

Result<fs::path> app_data_subdir(const AppContext& ctx, std::string_view name,
                                 std::string_view create_failure) {
    auto home = ctx.data_home();
    if (!home) return Failure{"Failed to get app data dir: " + home.error()};
    // `name` must be relative: joining an absolute path would drop the home before it.
    return created(*home / kAppIdentifier / name, create_failure);
}

Result<fs::path> app_config_dir(const AppContext& ctx) {
    auto home = ctx.config_home();
    if (!home) return Failure{"Failed to get app config dir: " + home.error()};
    return created(*home / kAppIdentifier, "Failed to create dir");
}

}  // namespace tvq
