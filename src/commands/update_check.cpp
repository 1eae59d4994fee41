/*
 * Finds out whether a newer build of the program is published. It downloads the version manifest
 * over HTTPS, reads it into typed records, compares its version and build with the program's own,
 * and answers a flat JSON record with the download for this platform. Failures of the transfer and
 * of the parsing come back as texts with different prefixes, and nothing is kept between calls.
 */
#include "commands/update_check.h"

#include <charconv>
#include <map>
#include <optional>

#include "commands/app.h"
#include "commands/command_families.h"
#include "records/json_engine.h"
#include "utils/https_get.h"

namespace tvq {
namespace {

// One download of the version manifest.
struct PlatformInfo {
    std::string url;
    std::uint64_t size = 0;
    bool beta = false;
};

const json::RecordDef<PlatformInfo>& record_def(json::Type<PlatformInfo>) {
    static const json::RecordDef<PlatformInfo> def{
        "PlatformInfo",
        {
            json::field("url", &PlatformInfo::url),
            json::field("size", &PlatformInfo::size),
            json::field("beta", &PlatformInfo::beta).or_default(false),
        }};
    return def;
}

// Platform key -> download; a key named twice keeps its later entry.
struct Platforms {
    // The transparent comparison lets a string_view be looked up without building a std::string.
    std::map<std::string, PlatformInfo, std::less<>> entries;
};

}  // namespace

namespace json {
// The platform names are data, not fixed fields, so a record definition cannot describe them and
// the map gets its own codec. The specialization has to stand before the manifest's record
// definition, whose use of the field would otherwise instantiate the primary template first.
template <>
struct Codec<Platforms> {
    static Status read(Reader& in, Platforms& out) {
        auto kind = in.peek();
        if (!kind) return kind.failure();
        // Checked by hand so that the error names a map as the expected type.
        if (*kind != Kind::Object) return in.invalid_type("a map");
        out.entries.clear();
        return in.read_object([&](const std::string& key, Reader& value) -> Status {
            auto info = json::read<PlatformInfo>(value);
            if (!info) return info.failure();
            // Overwrites on a repeated key, where a plain insert would keep the earlier entry. One
            // malformed entry fails the whole manifest, even if it belongs to another platform.
            out.entries.insert_or_assign(key, std::move(info).value());
            return ok_status();
        });
    }
    static void write(Writer& w, const Platforms& v) {
        w.begin_object();
        for (const auto& [key, info] : v.entries) w.member(key, info);
        w.end_object();
    }
};
}  // namespace json

namespace {

// The published version manifest, "/version.json" of the product web site.
struct VersionManifest {
    std::string version;
    std::uint32_t build = 0;
    std::string date;
    Platforms platforms;
    std::optional<std::string> notes;
    std::optional<std::string> notes_de;
};

const json::RecordDef<VersionManifest>& record_def(json::Type<VersionManifest>) {
    static const json::RecordDef<VersionManifest> def{
        "VersionManifest",
        {
            json::field("version", &VersionManifest::version),
            json::field("build", &VersionManifest::build),
            json::field("date", &VersionManifest::date).or_default(std::string()),
            json::field("platforms", &VersionManifest::platforms),
            json::field("notes", &VersionManifest::notes),
            json::field("notes_de", &VersionManifest::notes_de),
        }};
    return def;
}

// The answer of check_for_updates; absent values are written as null.
struct UpdateInfo {
    bool update_available = false;
    std::string latest_version;
    std::uint32_t latest_build = 0;
    std::string current_version;
    std::uint32_t current_build = 0;
    std::optional<std::string> download_url;
    std::optional<std::string> release_notes;
    std::string release_date;
    std::optional<std::uint64_t> file_size;
};

const json::RecordDef<UpdateInfo>& record_def(json::Type<UpdateInfo>) {
    static const json::RecordDef<UpdateInfo> def{
        "UpdateInfo",
        {
            json::field("updateAvailable", &UpdateInfo::update_available),
            json::field("latestVersion", &UpdateInfo::latest_version),
            json::field("latestBuild", &UpdateInfo::latest_build),
            json::field("currentVersion", &UpdateInfo::current_version),
            json::field("currentBuild", &UpdateInfo::current_build),
            json::field("downloadUrl", &UpdateInfo::download_url),
            json::field("releaseNotes", &UpdateInfo::release_notes),
            json::field("releaseDate", &UpdateInfo::release_date),
            json::field("fileSize", &UpdateInfo::file_size),
        }};
    return def;
}

constexpr std::string_view kPlatformKey = "linux-x86_64";

// Takes the manifest by value because its strings are moved into the answer. The comparison has to
// come first, while manifest.version still holds its text.
UpdateInfo update_info(VersionManifest manifest) {
    UpdateInfo info;
    info.update_available = update_available(manifest.version, manifest.build);
    info.latest_version = std::move(manifest.version);
    info.latest_build = manifest.build;
    info.current_version = std::string(kAppVersion);
    info.current_build = kAppBuildNumber;
    // A manifest without this platform still reports whether an update exists; the URL and size
    // then stay empty and are written as null.
    if (auto it = manifest.platforms.entries.find(kPlatformKey);
        it != manifest.platforms.entries.end()) {
        info.download_url = it->second.url;
        info.file_size = it->second.size;
    }
    info.release_notes = std::move(manifest.notes);
    info.release_date = std::move(manifest.date);
    return info;
}

}  // namespace

// Skipped pieces do not hold their place, so later numbers move up: "2.x.7" gives {2, 7, 0}, and
// "1.2.3-beta" gives {1, 2, 0} because "3-beta" is not read to its end. Numbers after the third
// are not looked at.
std::array<std::uint32_t, 3> split_version(std::string_view version) {
    std::array<std::uint32_t, 3> parts{0, 0, 0};
    std::size_t found = 0;
    std::size_t start = 0;
    while (found < parts.size()) {
        std::size_t dot = version.find('.', start);
        // Without a further dot, dot is npos and the count stays huge, so substr clamps it to the
        // rest of the text. After a trailing dot, start equals the size, which substr still
        // accepts and answers with an empty piece.
        std::string_view piece = version.substr(start, dot - start);
        // Drops one sign only; "++5" still begins with a plus, which from_chars rejects.
        if (piece.starts_with('+')) piece.remove_prefix(1);
        std::uint32_t number = 0;
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        // from_chars reads no sign into an unsigned, so only digits reach here; the whole
        // piece must be read.
        if (!piece.empty() && ec == std::errc() && end == piece.data() + piece.size()) {
            parts[found++] = number;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool update_available(std::string_view latest_version, std::uint32_t latest_build) {
    auto latest = split_version(latest_version);
    auto current = split_version(kAppVersion);
    // Arrays compare element by element as numbers, so {1, 10, 0} is newer than {1, 9, 5}, where a
    // text comparison would say the opposite.
    if (latest != current) return latest > current;
    // Reached when the numbers are equal. Texts such as "1.2" and "1.2.0" split alike but differ,
    // so between them no build number announces an update.
    return latest_version == kAppVersion && latest_build > kAppBuildNumber;
}

CommandAnswer check_for_updates(const UpdateCheckOptions& options) {
    HttpsGetOptions get;
    get.ca_file = options.ca_file;
    get.connect_timeout = options.connect_timeout;
    get.total_timeout = options.total_timeout;
    HttpsGetOutcome response = https_get(options.base_url + "/version.json", get);
    // Each stage that can fail gets its own prefix, and a body that could not be received shares
    // "Parse error" with a manifest that does not parse. Only Done goes on to the parsing.
    switch (response.stage) {
        case HttpsGetOutcome::Stage::Client:
            return Failure{"HTTP client error: " + response.error};
        case HttpsGetOutcome::Stage::Request:
            return Failure{"Network error: " + response.error};
        case HttpsGetOutcome::Stage::Body:
            return Failure{"Parse error: " + response.error};
        case HttpsGetOutcome::Stage::Done:
            break;
    }
    // The status is not examined: an error page fails here, a manifest is used whatever the status.
    Result<VersionManifest> manifest = json::from_text<VersionManifest>(response.body);
    if (!manifest) return Failure{"Parse error: " + manifest.error()};
    return json::to_compact(update_info(std::move(manifest).value()));
}

void register_update_check_commands(std::vector<CommandSpec>& table) {
    // No arguments: whatever payload the call carries is ignored.
    table.push_back(task_command("check_for_updates", [](AppContext&, const CommandArgs&) {
        return check_for_updates(UpdateCheckOptions{});
    }));
}

}  // namespace tvq
