/*
 * Renders a calibration sheet at a fixed resolution and saves it as a JPEG, on behalf of one heavy
 * command. The command's arguments become a CalibrationSheet, whose pixel size is checked against
 * the format and the free memory before rendering, encoding and writing follow in turn. Failures
 * come back as a Status whose text tells an encoding problem from a saving one.
 */
#include "commands/calibration.h"

#include <cmath>
#include <new>

#include "codecs/jpeg_save.h"
#include "codecs/source_profile.h"
#include "commands/command_args.h"
#include "commands/command_families.h"
#include "commands/export/export_geometry.h"
#include "processing/calibration_pattern.h"
#include "utils/atomic_file.h"
#include "utils/memory_budget.h"
#include "utils/numbers.h"

namespace tvq {
namespace {

constexpr std::string_view kCommand = "export_calibration_pattern";

// Inches with one decimal, or none within 0.05 of a whole number: 51 mm is 2.008 and gives "2",
// while 100 mm is 3.937 and gives "3.9".
std::string inch_text(uint32_t mm) {
    const double inches = double(mm) / 25.4;
    const double whole = std::round(inches);
    if (std::abs(inches - whole) <= 0.05) return float_fixed_text(whole, 0);
    return float_fixed_text(inches, 1);
}

Failure encode_failure(const std::string& cause) {
    return Failure{"JPEG encode failed: " + cause};
}

// A sheet the encoder cannot take, or whose pixels and encoder buffer exceed the memory at
// hand, is refused before its pixels are allocated.
Status check_sheet_size(uint32_t width_px, uint32_t height_px) {
    const std::string size = uint_text(width_px) + " x " + uint_text(height_px) + " pixels";
    if (width_px == 0 || height_px == 0)
        return encode_failure("the sheet of " + size + " is empty");
    if (width_px > kMaxCanvasSide || height_px > kMaxCanvasSide) {
        return encode_failure("the sheet of " + size + " exceeds the JPEG limit of " +
                              uint_text(kMaxCanvasSide) + " pixels a side");
    }
    // The pixels, and the encoder's output buffer, which can reach the same size.
    const uint64_t peak = uint64_t(width_px) * height_px * 3 * 2;
    // The cast makes the product 64-bit: 30000 x 30000 pixels need 5.4 billion bytes, more than 32
    // bits hold. The side limit above has to come first, as it keeps this product from
    // overflowing. The shift in the message rounds down to whole MiB, here 5149.
    if (!fits_available_memory(peak)) {
        return encode_failure("the sheet of " + size + " needs " + uint_text(peak >> 20) +
                              " MiB, more than the memory available");
    }
    return ok_status();
}

Status write_pattern(const CalibrationSheet& sheet, const std::string& output_path) {
    const uint32_t width_px = px(sheet.width_mm, sheet.dpi);
    const uint32_t height_px = px(sheet.height_mm, sheet.dpi);
    if (Status fits = check_sheet_size(width_px, height_px); !fits) return fits;

    // Holds a failure only because it needs some value before the block; the encoder's result
    // replaces it.
    Result<BandedJpeg> encoded = Failure{""};
    {
        // The block ends the image's life as soon as it is encoded, so its pixels are not held
        // while the file is written.
        const RgbImage image = render_calibration_sheet(sheet);
        encoded =
            jpeg_save_buffer(image, kCalibrationPatternQuality, sheet.dpi, builtin_srgb_profile());
    }
    if (!encoded) return encode_failure(encoded.error());
    Status written = jpeg_save_bands(output_path, *encoded);
    if (!written) return Failure{"Failed to save pattern: " + written.error()};
    return ok_status();
}

}  // namespace

// Only the exact word "imperial" selects inches; any other unit gives millimetres. This affects
// the printed texts alone, as the sheet is always laid out in millimetres.
PatternSizeTexts pattern_size_texts(uint32_t width_mm, uint32_t height_mm, std::string_view unit) {
    if (unit == "imperial") return {inch_text(width_mm), inch_text(height_mm), "in"};
    return {uint_text(width_mm), uint_text(height_mm), "mm"};
}

Status write_calibration_pattern(uint32_t width_mm, uint32_t height_mm, std::string_view variant,
                                 std::string_view lang, std::string_view unit,
                                 const std::string& output_path) {
    CalibrationSheet sheet;
    sheet.width_mm = width_mm;
    sheet.height_mm = height_mm;
    sheet.dpi = kCalibrationPatternDpi;
    // Any variant but the exact "realistic" gives the other pattern, without an error. The
    // language goes by its prefix, so "en-US" counts as English too.
    sheet.realistic = variant == "realistic";
    sheet.english = lang.starts_with("en");
    PatternSizeTexts texts = pattern_size_texts(width_mm, height_mm, unit);
    sheet.width_text = std::move(texts.width);
    sheet.height_text = std::move(texts.height);
    sheet.unit_text = std::move(texts.unit);
    // The size check is only an estimate made beforehand, so an allocation can still fail; that
    // becomes an ordinary failure here. Other exceptions pass through to the caller.
    try {
        return write_pattern(sheet, output_path);
    } catch (const std::bad_alloc&) {
        return encode_failure("not enough memory for the sheet");
    }
}

namespace {

struct PatternArgs {
    uint32_t width_mm = 0;
    uint32_t height_mm = 0;
    std::string variant;
    std::string lang;
    // May be absent, in which case the command uses "metric".
    std::optional<std::string> unit;
    std::string output_path;
};

Result<PatternArgs> read_pattern_args(const CommandArgs& args) {
    static const json::RecordDef<PatternArgs> def{
        "PatternArgs",
        {
            json::field("widthMm", &PatternArgs::width_mm),
            json::field("heightMm", &PatternArgs::height_mm),
            json::field("variant", &PatternArgs::variant),
            json::field("lang", &PatternArgs::lang),
            json::field("unit", &PatternArgs::unit),
            json::field("outputPath", &PatternArgs::output_path),
        },
    };
    return read_args(args, kCommand, def);
}

}  // namespace

void register_calibration_commands(std::vector<CommandSpec>& table) {
    table.push_back(heavy_command(
        std::string(kCommand), "Pattern export thread panicked",
        [](AppContext&, const CommandArgs& call) -> Result<HeavyWork> {
            // Arguments are read before any work is handed over, so a bad call is refused without
            // starting the heavy part.
            auto args = read_pattern_args(call);
            if (!args) return args.failure();
            // The closure owns the arguments, and the views passed below point into it. The text
            // from value_or is a temporary that lives until the call returns, which is long
            // enough.
            return HeavyWork([a = std::move(args).value()]() -> CommandAnswer {
                Status written =
                    write_calibration_pattern(a.width_mm, a.height_mm, a.variant, a.lang,
                                              a.unit.value_or("metric"), a.output_path);
                if (!written) return written.failure();
                return JsonText("null");
            });
        }));
}

}  // namespace tvq
