#include "commands/logo/logo_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "codecs/image_decode.h"
#include "codecs/jpeg_save.h"
#include "processing/backside.h"
#include "records/store_file.h"
#include "utils/app_data.h"
#include "utils/atomic_file.h"
#include "utils/base64.h"
#include "utils/ids.h"
#include "utils/numbers.h"
#include "utils/paths.h"
#include "utils/utf8.h"

namespace tvq {
namespace fs = std::filesystem;

namespace {

using Profiles = std::vector<LogoProfile>;

constexpr uint32_t kThumbnailEdge = 128;
constexpr int kThumbnailQuality = 80;
constexpr std::string_view kProfilesFile = "profiles.json";
// The largest logo file imported: far above any logo, far below what would fill a disk.
constexpr uint64_t kMaxLogoFileBytes = uint64_t(64) << 20;

// The list is read as text: bytes that are not UTF-8 are a read failure, not an empty list.
constexpr auto kProfilesFormat = json_list_store_format<LogoProfile>(StoreBytes::Utf8);

Result<JsonStoreFile<Profiles>> profiles_store(const AppContext& ctx) {
    auto dir = logos_dir(ctx);
    if (!dir) return dir.failure();
    return JsonStoreFile<Profiles>(*dir / std::string(kProfilesFile), kProfilesFormat);
}

// Copies a regular source of at most kMaxLogoFileBytes byte for byte into a temporary file
// that becomes `to` only when committed; the failure is the system's text or the file
// check's.
Result<AtomicFile> copy_into_temporary(const fs::path& from, const fs::path& to) {
    auto in = open_regular_file(from, kMaxLogoFileBytes);
    if (!in) return in.failure();
    auto out = AtomicFile::create(to);
    if (!out) return out.failure();
    char buf[1 << 16];
    uint64_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(in->get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failure{os_error_text(errno)};
        if (n == 0) break;
        // A source that grows while it is copied is held to the same bound.
        copied += uint64_t(n);
        if (copied > kMaxLogoFileBytes) {
            return Failure{echo_path(from) + " is too large: more than " +
                           uint_text(kMaxLogoFileBytes) + " bytes"};
        }
        if (auto w = out->write(buf, size_t(n)); !w) return w.failure();
    }
    return out;
}

constexpr std::string_view kThumbnailUrlPrefix = "data:image/jpeg;base64,";

// Every thumbnail names the rendering that made it in a comment segment right after the start
// of image. One without the name was made by an earlier rendering (the logo on whatever its
// clear pixels hold, black for most files) and is made again from its image when the store is
// read. The marked bytes fill whole Base64 groups, so the data URL's text shows the mark.
constexpr std::string_view kThumbnailRendering = "tvq logo thumbnail on white";
constexpr uint8_t kThumbnailCommentLength = 2 + kThumbnailRendering.size();
static_assert((6 + kThumbnailRendering.size()) % 3 == 0);

// The start of image, then the comment segment's marker, length and text.
std::vector<uint8_t> marked_start_of_thumbnail() {
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xFE, 0, kThumbnailCommentLength};
    for (const char c : kThumbnailRendering) bytes.push_back(uint8_t(c));
    return bytes;
}

bool made_by_current_rendering(const LogoProfile& profile) {
    static const std::string marked =
        std::string(kThumbnailUrlPrefix) + base64_encode(marked_start_of_thumbnail());
    return profile.thumbnail_data_url.starts_with(marked);
}

Result<std::string> thumbnail_data_url(const DecodedImage& logo) {
    const double r =
        std::min(double(kThumbnailEdge) / logo.width, double(kThumbnailEdge) / logo.height);
    const uint32_t w = std::max(round_saturate<uint32_t>(logo.width * r), 1u);
    const uint32_t h = std::max(round_saturate<uint32_t>(logo.height * r), 1u);
    // Shown as it prints: on the white back margin. Dropping the alpha would show whatever the
    // transparent pixels hold, black for most files, and hide a black logo in the list.
    const RgbImage thumbnail = logo_on_white(logo, w, h);
    auto jpeg = jpeg_encode_baseline(thumbnail, kThumbnailQuality);
    if (!jpeg) return Failure{"Thumbnail encode failed: " + jpeg.error()};
    const std::vector<uint8_t> mark = marked_start_of_thumbnail();
    jpeg->erase(jpeg->begin(), jpeg->begin() + 2);  // the start of image, which the mark holds
    jpeg->insert(jpeg->begin(), mark.begin(), mark.end());
    return std::string(kThumbnailUrlPrefix) + base64_encode(*jpeg);
}

// Makes the thumbnails of an earlier rendering again from their images; a profile whose image
// cannot be read keeps its thumbnail. Answers whether any changed.
bool renew_old_thumbnails(Profiles& profiles) {
    bool renewed = false;
    for (LogoProfile& p : profiles) {
        if (made_by_current_rendering(p)) continue;
        auto decoded = decode_image_file(p.file_path);
        if (!decoded) continue;
        auto url = thumbnail_data_url(*decoded);
        if (!url) continue;
        p.thumbnail_data_url = std::move(url.value());
        renewed = true;
    }
    return renewed;
}

// Whether `file` is an image of the store: directly inside the logos folder, not the
// profile list itself.
bool inside_logos_dir(const fs::path& file, const fs::path& dir) {
    std::error_code ec;
    const fs::path parent = fs::weakly_canonical(file, ec).parent_path();
    if (ec) return false;
    const fs::path canonical_dir = fs::canonical(dir, ec);
    if (ec || parent != canonical_dir) return false;
    const fs::path name = file.filename();
    return !name.empty() && name != kProfilesFile && name != "." && name != "..";
}

// Removes the store's images (the "logo-" files it names after their ids) that no profile
// names: left by an import that was killed between putting its image in place and saving its
// profile, or by a profile that was changed to show another image. The caller holds the
// store's lock, under which every import puts its image in place together with its profile.
void remove_unnamed_images(const fs::path& dir, const Profiles& profiles) {
    std::vector<fs::path> named;
    for (const LogoProfile& p : profiles) {
        if (inside_logos_dir(fs::path(p.file_path), dir))
            named.push_back(fs::path(p.file_path).filename());
    }
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (!name.string().starts_with("logo-") || !it->is_regular_file(ec)) continue;
        if (std::find(named.begin(), named.end(), name) != named.end()) continue;
        std::error_code removed;
        fs::remove(it->path(), removed);
    }
}

}  // namespace

Result<fs::path> logos_dir(const AppContext& ctx) {
    return app_data_subdir(ctx, "logos", "Failed to create logos dir");
}

Result<Profiles> load_logo_profiles(const AppContext& ctx) {
    auto dir = logos_dir(ctx);
    if (!dir) return dir.failure();
    const fs::path path = *dir / std::string(kProfilesFile);
    StoreLock lock(path);
    remove_temporaries_of(path);
    auto text = read_store_text(path, "Read failed", kProfilesFormat.bytes);
    if (!text) return text.failure();
    if (!text->has_value()) {
        remove_unnamed_images(*dir, {});
        return Profiles{};
    }
    auto profiles = kProfilesFormat.parse(**text);
    // A list that does not parse names no image for sure: its images stay until it is mended
    // or replaced.
    if (!profiles) return Profiles{};
    remove_unnamed_images(*dir, *profiles);
    if (renew_old_thumbnails(*profiles)) {
        // Written back under the lock held, so each thumbnail is made once. A failed write
        // keeps the old file; the read still answers the new thumbnails.
        if (auto renewed = kProfilesFormat.write(*profiles); renewed) {
            (void)replace_store_text(path, *renewed, [](std::string_view old) {
                return kProfilesFormat.parse(old).ok();
            });
        }
    }
    return profiles;
}

Status save_logo_profiles(const AppContext& ctx, const Profiles& profiles) {
    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    return store->save(profiles);
}

Result<LogoProfile> import_logo(const AppContext& ctx, std::string_view source,
                                std::string_view name) {
    auto dir = logos_dir(ctx);
    if (!dir) return dir.failure();
    const std::string id = "logo-" + random_uuid_v4();
    const std::string ext = path_extension(source).value_or("png");
    const fs::path target = *dir / (id + "." + ext);
    // The copy stays unnamed (or hidden) until the logo is known to decode: a failed or killed
    // import leaves nothing in the logos folder.
    auto copy = copy_into_temporary(fs::path(std::string(source)), target);
    if (!copy) return Failure{"Copy failed: " + copy.error()};
    auto decoded = decode_image_file(source);
    if (!decoded) return Failure{"Failed to open logo: " + decoded.error()};
    auto url = thumbnail_data_url(*decoded);
    if (!url) return url.failure();

    LogoProfile profile;
    profile.id = id;
    profile.name = std::string(name);
    profile.file_path = path_text(target);
    profile.thumbnail_data_url = std::move(url.value());

    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    // The image is put in place under the store's lock, just before the profile that names
    // it is saved: a failed save takes it away again, and one killed in between leaves an
    // image that the next read of the store removes.
    bool placed = false;
    auto added = store->update([&](Profiles& profiles) -> Status {
        if (auto put = copy->commit(); !put) return Failure{"Copy failed: " + put.error()};
        placed = true;
        profiles.push_back(profile);
        return ok_status();
    });
    if (!added) {
        std::error_code ec;
        if (placed) fs::remove(target, ec);
        return added.failure();
    }
    return profile;
}

Status update_logo(const AppContext& ctx, const LogoProfile& profile) {
    auto dir = logos_dir(ctx);
    if (!dir) return dir.failure();
    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    return store->update([&](Profiles& profiles) -> Status {
        auto it = std::find_if(profiles.begin(), profiles.end(),
                               [&](const LogoProfile& p) { return p.id == profile.id; });
        if (it == profiles.end()) return Failure{"Logo profile not found"};
        // The image is the store's: a profile pointed elsewhere would leave its own image
        // unnamed and print a file the store does not keep.
        if (!inside_logos_dir(fs::path(profile.file_path), *dir)) {
            return Failure{"Logo image must lie in the logos folder"};
        }
        *it = profile;
        return ok_status();
    });
}

Status delete_logo(const AppContext& ctx, std::string_view id) {
    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    std::optional<LogoProfile> removed;
    std::vector<std::string> still_named;
    auto saved = store->update([&](Profiles& profiles) -> Status {
        auto it = std::find_if(profiles.begin(), profiles.end(),
                               [&](const LogoProfile& p) { return p.id == id; });
        if (it != profiles.end()) removed = *it;
        std::erase_if(profiles, [&](const LogoProfile& p) { return p.id == id; });
        for (const auto& p : profiles) still_named.push_back(p.file_path);
        return ok_status();
    });
    if (!saved) return saved;
    if (!removed) return ok_status();
    // The file goes only when it is one of the store's own images and no other profile
    // still shows it; a file that cannot be deleted is left.
    auto dir = logos_dir(ctx);
    if (!dir) return ok_status();
    const fs::path file(removed->file_path);
    std::error_code ec;
    const bool shared = std::any_of(still_named.begin(), still_named.end(), [&](const auto& p) {
        return fs::weakly_canonical(fs::path(p), ec) == fs::weakly_canonical(file, ec);
    });
    if (!shared && inside_logos_dir(file, *dir)) fs::remove(file, ec);
    return ok_status();
}

std::string serialize_logo_profile(const LogoProfile& profile) {
    return json::to_compact(profile);
}

}  // namespace tvq
