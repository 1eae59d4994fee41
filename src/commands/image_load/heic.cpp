#include "commands/image_load/heic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <system_error>

#include "commands/image_load/image_load_error.h"
#include "utils/atomic_file.h"
#include "utils/numbers.h"
#include "utils/paths.h"
#include "utils/subprocess.h"
#include "utils/utf8.h"

namespace tvq {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMissingConverter =
    "HEIC support requires 'libheif-examples'. Install with: sudo apt install libheif-examples "
    "(Ubuntu/Debian) or sudo pacman -S libheif (Arch)";

Failure read_failure(std::string_view text) {
    return image_load_failure(ImageLoadError::ReadImage, text);
}

std::string hex64(uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[size_t(i)] = kDigits[v & 15];
    return s;
}

// FNV-1a: a stable name part per source path (not a security measure: the folder is private).
uint64_t path_hash(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool not_older(const struct stat& target, const struct stat& source) {
    if (target.st_mtim.tv_sec != source.st_mtim.tv_sec) {
        return target.st_mtim.tv_sec > source.st_mtim.tv_sec;
    }
    return target.st_mtim.tv_nsec >= source.st_mtim.tv_nsec;
}

std::string random_tag() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    return hex64(rng());
}

// The marker of a conversion's temporary names: "NAME.part-TAG.jpg", and "NAME.part-TAG-N.jpg"
// for the images of a file holding several.
constexpr std::string_view kPartMarker = ".part-";
// A conversion runs for seconds: a temporary that old was left by one that was killed.
constexpr int64_t kStaleConversionSeconds = 24 * 60 * 60;

bool is_part_name(std::string_view name) {
    const size_t at = name.rfind(kPartMarker);
    if (at == std::string_view::npos || !name.ends_with(".jpg")) return false;
    std::string_view rest = name.substr(at + kPartMarker.size());
    rest.remove_suffix(4);
    if (rest.size() < 16) return false;
    for (char c : rest.substr(0, 16)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    rest.remove_prefix(16);
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest[0] != '-') return false;
    return rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// Removes the temporaries that killed conversions left in the private folder: regular files
// of this user, of the temporary name shape, unchanged for a day. Running ones are younger.
void remove_stale_parts(const fs::path& dir) {
    std::error_code ec;
    const auto now = ::time(nullptr);
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!is_part_name(entry.path().filename().string())) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::getuid() || now - st.st_mtime <= kStaleConversionSeconds) {
            continue;
        }
        fs::remove(entry.path(), ec);
    }
}

// The copy's name without extension: the source's stem and a hash of its absolute path.
std::string copy_name(std::string_view source) {
    const auto stem = path_file_stem(source);
    std::string name = stem && is_valid_utf8(*stem) ? std::string(*stem) : "heic_converted";
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(std::string(source)), ec);
    return name + "-" + hex64(path_hash(ec ? std::string(source) : absolute.string()));
}

bool is_fresh_copy(const fs::path& copy, std::string_view source) {
    struct stat copy_st {
    }, source_st{};
    return ::stat(copy.c_str(), &copy_st) == 0 &&
           ::stat(std::string(source).c_str(), &source_st) == 0 && not_older(copy_st, source_st);
}

}  // namespace

Result<fs::path> heic_conversion_dir() {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    const fs::path dir = tmp / ("tolvance_heic-" + uint_text(uint64_t(getuid())));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return read_failure("Failed to create temp dir: " + os_error_text(errno));
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        return read_failure("Failed to create temp dir: " + os_error_text(errno));
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        return read_failure("Failed to create temp dir: " + path_text(dir) +
                            " is not a private folder of this user");
    }
    return dir;
}

Result<std::string> convert_heic(std::string_view source) {
    // The converter would wait on a FIFO or read a device without end: only a regular file
    // reaches it.
    if (auto checked = open_regular_file(std::string(source), kMaxImageFileBytes); !checked) {
        return read_failure(checked.error());
    }
    auto dir = heic_conversion_dir();
    if (!dir) return dir.failure();
    const std::string name = copy_name(source);
    const fs::path target = *dir / (name + ".jpg");
    if (is_fresh_copy(target, source)) return path_text(target);

    remove_stale_parts(*dir);
    // heif-convert picks the output format from the extension and numbers the images of a
    // file holding several ("-1", "-2", ...): the first is the one we keep.
    const std::string temp_base = name + std::string(kPartMarker) + random_tag();
    const fs::path temp = *dir / (temp_base + ".jpg");
    std::error_code ec;
    auto ran = run_process({"heif-convert", "-q", "95", "--", std::string(source), temp.string()});
    auto remove_leftovers = [&] {
        for (const auto& entry : fs::directory_iterator(*dir, ec)) {
            if (entry.path().filename().string().rfind(temp_base, 0) == 0) {
                fs::remove(entry.path(), ec);
            }
        }
    };
    if (!ran) return read_failure(kMissingConverter);
    if (!ran->exited || ran->exit_code != 0) {
        remove_leftovers();
        return read_failure("heif-convert failed: " + utf8_lossy(ran->err));
    }
    fs::path written = temp;
    if (!fs::exists(written, ec)) written = *dir / (temp_base + "-1.jpg");
    if (!fs::is_regular_file(written, ec) || ::rename(written.c_str(), target.c_str()) != 0) {
        remove_leftovers();
        const std::string err = utf8_lossy(ran->err);
        return read_failure("heif-convert failed: " + (err.empty() ? "it wrote no image" : err));
    }
    remove_leftovers();
    return path_text(target);
}

std::optional<std::string> kept_heic_copy(std::string_view source) {
    auto dir = heic_conversion_dir();
    if (!dir) return std::nullopt;
    const fs::path copy = *dir / (copy_name(source) + ".jpg");
    if (!is_fresh_copy(copy, source)) return std::nullopt;
    return path_text(copy);
}

bool is_heic_path(std::string_view path) {
    const auto ext = path_extension_lower(path);
    return ext && (*ext == "heic" || *ext == "heif");
}

Result<std::string> resolve_readable_path(std::string_view path) {
    if (is_heic_path(path)) return convert_heic(path);
    return std::string(path);
}

}  // namespace tvq
