#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_context.h"
#include "base/result.h"
#include "records/logo_profile.h"

namespace tvq {

// The logo store: each imported image copied into the "logos" folder of the application
// data folder as {id}.{ext}, and the list of profiles in logos/profiles.json (pretty, in
// import order). Read from disk on every use; one lock around every change.

// The logos folder, created when missing: "Failed to get app data dir: {}" or
// "Failed to create logos dir: {}".
Result<std::filesystem::path> logos_dir(const AppContext& ctx);

// Every profile in file order: none when profiles.json is missing or does not parse
// ("Read failed: {}" when it exists but cannot be read as UTF-8 text). Images of the store
// that no profile names (a killed import's) are removed; a list that does not parse keeps
// every image. Thumbnails made by an earlier rendering are made again from their images, once:
// the list is written back with them; an image that cannot be read keeps its thumbnail.
Result<std::vector<LogoProfile>> load_logo_profiles(const AppContext& ctx);

// Replaces profiles.json ("Serialize failed: {}", "Write failed: {}"). A file that did not
// parse is kept aside as profiles.json.bad first.
Status save_logo_profiles(const AppContext& ctx, const std::vector<LogoProfile>& profiles);

// Copies the image into the store, makes its 128 px thumbnail and appends a new profile
// (position center, 30 %, opacity 100, margin 10 mm). The image appears in the logos folder
// only together with its profile; a failure leaves neither.
Result<LogoProfile> import_logo(const AppContext& ctx, std::string_view source,
                                std::string_view name);

// Replaces the first profile with the same id, every field included ("Logo profile not
// found" when there is none; nothing is written then). A `filePath` that is not an image of
// the logos folder is refused ("Logo image must lie in the logos folder").
Status update_logo(const AppContext& ctx, const LogoProfile& profile);

// Removes every profile with the id and, once the list is saved, the first one's image file,
// but only when that file lies in the logos folder and no remaining profile names it. An
// unknown id still rewrites the list.
Status delete_logo(const AppContext& ctx, std::string_view id);

std::string serialize_logo_profile(const LogoProfile& profile);

}  // namespace tvq
