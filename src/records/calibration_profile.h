#pragma once

// Calibration profiles: the measured scale factors of a print material, kept as one JSON
// array in calibration_profiles.json of the application data folder, and the factors of the
// active profile (named by the settings) that every export applies.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_context.h"
#include "base/result.h"
#include "records/json_engine.h"
#include "records/print_orientation.h"

namespace tvq {

struct CalibrationProfile {
    std::string id;
    std::string name;
    double factor_length = 1.0;  // along the roll
    double factor_width = 1.0;   // across the roll
    uint32_t test_width_mm = 0;
    uint32_t test_length_mm = 0;
    std::optional<PrintOrientation> default_orientation;
    std::optional<uint32_t> roll_width_mm;
    std::string notes;
    std::string created_at;  // local date "YYYY-MM-DD"
    bool operator==(const CalibrationProfile&) const = default;
};

// The table of the written form. Reading also accepts the older keys factorY, factorX,
// testHeightMm and rollWidth as second names of their fields.
const json::RecordDef<CalibrationProfile>& record_def(json::Type<CalibrationProfile>);

}  // namespace tvq

namespace tvq::json {

template <>
struct Codec<CalibrationProfile> {
    static Status read(Reader& in, CalibrationProfile& out);
    static void write(Writer& w, const CalibrationProfile& v);
};

}  // namespace tvq::json

namespace tvq {

// The compact object of the command answers.
std::string serialize_calibration_profile(const CalibrationProfile& profile);

// calibration_profiles.json in the application data folder, which is created when missing.
Result<std::filesystem::path> calibration_profiles_path(const AppContext& ctx);

// The profiles in file order: empty when the file is missing, does not parse, or holds one
// element that is not a profile; "Read failed: {}" when it cannot be read.
Result<std::vector<CalibrationProfile>> load_calibration_profiles(const AppContext& ctx);
Status save_calibration_profiles(const AppContext& ctx,
                                 const std::vector<CalibrationProfile>& profiles);

// Stores the profile (a new "cal-" id when its id is empty, today's date when createdAt is
// empty), replacing the first one with its id in place or appending it; answers it as stored.
// A factor that is not a finite number above 0 is refused and nothing is stored.
Result<CalibrationProfile> save_calibration_profile(const AppContext& ctx,
                                                    CalibrationProfile profile);
// Removes every profile with this id; an unknown id is no failure.
Status delete_calibration_profile(const AppContext& ctx, const std::string& id);
// Sets (or, with none, clears) the first matching profile's default orientation.
Result<CalibrationProfile> set_calibration_profile_orientation(
    const AppContext& ctx, const std::string& id, std::optional<PrintOrientation> orientation);

// The factors of the profile the settings name as active; (1.0, 1.0, none) without a usable
// one. Never fails: every export worker calls it once at its start.
CalibrationFactors active_calibration(const AppContext& ctx);

}  // namespace tvq
