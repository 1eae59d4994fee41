/*
 * Reads, writes and edits the list of calibration profiles, and picks out the factors of the
 * active one. One field table drives both directions; on reading, a wrapper around the JSON reader
 * first puts older keys under their current names. The operations on the list build a store from
 * the context's path and then load, save or update through it, the edits as functions that change
 * the list in memory. Failures go back to the caller, except in the lookup of the active factors,
 * which answers neutral ones instead.
 */
#include "records/calibration_profile.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "records/settings.h"
#include "records/store_file.h"
#include "utils/app_data.h"
#include "utils/ids.h"
#include "utils/numbers.h"
#include "utils/utf8.h"

namespace tvq {
namespace {

using Profiles = std::vector<CalibrationProfile>;

// Profiles written by earlier versions carry these names.
constexpr std::pair<std::string_view, std::string_view> kOlderKeys[] = {
    {"factorY", "factorLength"},
    {"factorX", "factorWidth"},
    {"testHeightMm", "testLengthMm"},
    {"rollWidth", "rollWidthMm"},
};

// Presents an object's older keys under their current names, so that the record reader
// takes them as the same field (and refuses a field given under both names as a duplicate).
class OlderKeysReader : public json::Reader {
  public:
    // Keeps only a reference, so the inner reader must outlive this object; the codec below holds
    // it for a single read.
    explicit OlderKeysReader(json::Reader& inner) : in_(inner) {}
    json::Mode mode() const override { return in_.mode(); }
    Result<json::Kind> peek() override { return in_.peek(); }
    Status take_null() override { return in_.take_null(); }
    Result<bool> take_bool() override { return in_.take_bool(); }
    Result<json::Number> take_number() override { return in_.take_number(); }
    Result<std::string> take_string() override { return in_.take_string(); }
    Result<nlohmann::json> take_any() override { return in_.take_any(); }
    Status skip() override { return in_.skip(); }
    // Wraps the callback, not the data: the inner reader walks the object, and each key is swapped
    // before the caller's function sees it. "factorY" thus arrives as "factorLength". The value's
    // reader is handed on as it came, so the renaming covers this object's own keys and not those
    // of objects nested in it.
    Status read_object(const EntryFn& entry) override {
        return in_.read_object([&](const std::string& key, json::Reader& value) {
            for (const auto& [older, current] : kOlderKeys) {
                if (key == older) return entry(std::string(current), value);
            }
            // Current and unknown keys pass unchanged; what becomes of an unknown one is left to
            // the entry function.
            return entry(key, value);
        });
    }
    Status read_array(const ElementFn& element) override { return in_.read_array(element); }
    Failure fail(std::string message) override { return in_.fail(std::move(message)); }
    Failure fail_at_key(std::string message) override {
        return in_.fail_at_key(std::move(message));
    }
    Failure invalid_type(std::string_view expected) override { return in_.invalid_type(expected); }
    Status take_content(json::detail::Content& out) override { return in_.take_content(out); }

  private:
    json::Reader& in_;
};

// Bytes that are not UTF-8 do not parse, so such a file reads as an empty list.
constexpr auto kProfilesFormat = json_list_store_format<CalibrationProfile>(StoreBytes::Any);

// Finding the path can fail, so that failure is handed on before a store exists.
Result<JsonStoreFile<Profiles>> profiles_store(const AppContext& ctx) {
    auto path = calibration_profiles_path(ctx);
    if (!path) return path.failure();
    return JsonStoreFile<Profiles>(std::move(path).value(), kProfilesFormat);
}

}  // namespace

// Built once, at the first call, and shared by reference from then on. The id, the name and both
// factors are given no default here. An absent rollWidthMm is left out when writing, a mark that
// defaultOrientation does not carry.
const json::RecordDef<CalibrationProfile>& record_def(json::Type<CalibrationProfile>) {
    using C = CalibrationProfile;
    static const json::RecordDef<C> def{
        "CalibrationProfile",
        {
            json::field("id", &C::id),
            json::field("name", &C::name),
            json::field("factorLength", &C::factor_length),
            json::field("factorWidth", &C::factor_width),
            json::field("testWidthMm", &C::test_width_mm).or_default(0u),
            json::field("testLengthMm", &C::test_length_mm).or_default(0u),
            json::field("defaultOrientation", &C::default_orientation).or_default(std::nullopt),
            json::field("rollWidthMm", &C::roll_width_mm)
                .or_default(std::nullopt)
                .omit_when_absent(),
            json::field("notes", &C::notes).or_default(""),
            json::field("createdAt", &C::created_at).or_default(""),
        }};
    return def;
}

}  // namespace tvq

namespace tvq::json {

// The table knows only the current names, so the reader has to be wrapped before the fields are
// matched; otherwise a profile holding "factorX" would count as having no factorWidth.
Status Codec<CalibrationProfile>::read(Reader& in, CalibrationProfile& out) {
    const auto& def = record_def(Type<CalibrationProfile>{});
    OlderKeysReader renamed(in);
    return detail::read_fields(renamed, def.name, def.fields, out);
}

// Writes by the same table without any renaming, so a profile read under older keys is stored
// under the current ones: "rollWidth" comes back as "rollWidthMm".
void Codec<CalibrationProfile>::write(Writer& w, const CalibrationProfile& v) {
    w.begin_object();
    detail::write_fields(w, record_def(Type<CalibrationProfile>{}).fields, v);
    w.end_object();
}

}  // namespace tvq::json

namespace tvq {

std::string serialize_calibration_profile(const CalibrationProfile& profile) {
    return json::to_compact(profile);
}

Result<std::filesystem::path> calibration_profiles_path(const AppContext& ctx) {
    auto dir = app_data_dir(ctx);
    if (!dir) return dir.failure();
    return *dir / "calibration_profiles.json";
}

Result<Profiles> load_calibration_profiles(const AppContext& ctx) {
    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    return store->load();
}

// Takes the list as given: checking the factors and filling in an id and a date belong to
// save_calibration_profile.
Status save_calibration_profiles(const AppContext& ctx, const Profiles& profiles) {
    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    return store->save(profiles);
}

Result<CalibrationProfile> save_calibration_profile(const AppContext& ctx,
                                                    CalibrationProfile profile) {
    // A factor of 0 or below would make every print of the material empty or mirrored.
    for (const auto& [key, factor] : {std::pair{"factorLength", profile.factor_length},
                                      std::pair{"factorWidth", profile.factor_width}}) {
        // Stated as the condition to pass and then negated, so that NaN, for which every ordering
        // comparison is false, is refused along with infinity, 0 and -1, while 0.98 passes. The
        // check runs before the store is opened.
        if (!(std::isfinite(factor) && factor > 0)) {
            return Failure{std::string("Invalid calibration factor: ") + key +
                           " must be a finite number above 0, not " + float_plain_text(factor)};
        }
    }
    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    return store->update([&](Profiles& profiles) -> Result<CalibrationProfile> {
        // `profile` is the function's own copy, captured by reference, so what is filled in here
        // is both stored and answered. The id must be set before the search below: an empty one
        // could match a stored profile whose id is empty too.
        if (profile.id.empty()) profile.id = "cal-" + random_uuid_v4();
        // A match is replaced whole, not merged, so its stored date is not carried over: a profile
        // sent without one gets today's.
        if (profile.created_at.empty()) profile.created_at = local_date_text();
        auto same = std::find_if(profiles.begin(), profiles.end(),
                                 [&](const auto& p) { return p.id == profile.id; });
        if (same != profiles.end()) {
            *same = profile;
        } else {
            profiles.push_back(profile);
        }
        return profile;
    });
}

Status delete_calibration_profile(const AppContext& ctx, const std::string& id) {
    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    return store->update([&](Profiles& profiles) -> Status {
        std::erase_if(profiles, [&](const auto& p) { return p.id == id; });
        return ok_status();
    });
}

Result<CalibrationProfile> set_calibration_profile_orientation(
    const AppContext& ctx, const std::string& id, std::optional<PrintOrientation> orientation) {
    auto store = profiles_store(ctx);
    if (!store) return store.failure();
    return store->update([&](Profiles& profiles) -> Result<CalibrationProfile> {
        auto found = std::find_if(profiles.begin(), profiles.end(),
                                  [&](const auto& p) { return p.id == id; });
        if (found == profiles.end()) return Failure{"Profile '" + echo_text(id) + "' not found"};
        // An empty optional is assigned like any other value, which is how the orientation is
        // cleared. The other fields stay as stored.
        found->default_orientation = orientation;
        return *found;
    });
}

// Settings that do not load, no active id, a list that does not load and an id that no profile has
// all end in `none`. The caller cannot tell these from a profile whose factors are 1.0 and which
// has no orientation.
CalibrationFactors active_calibration(const AppContext& ctx) {
    const CalibrationFactors none{};
    auto settings = load_settings_or_default(ctx);
    if (!settings) return none;
    const auto& active = settings->active_calibration_profile_id;
    // An empty id counts as no choice; without this test it would select a stored profile whose id
    // is empty.
    if (!active || active->empty()) return none;
    auto profiles = load_calibration_profiles(ctx);
    if (!profiles) return none;
    for (const auto& p : *profiles) {
        // With duplicate ids the first in the list wins, the same one that saving replaces.
        if (p.id == *active) return {p.factor_length, p.factor_width, p.default_orientation};
    }
    return none;
}

}  // namespace tvq
