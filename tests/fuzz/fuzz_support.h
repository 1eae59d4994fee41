#pragma once

// Shared pieces of the fuzz targets: the record types whose readers take outside JSON, a
// scratch file for readers that take a path, and a check that ends the run on a broken rule.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/batch/batch_jobs.h"
#include "records/calibration_profile.h"
#include "records/canvas_config.h"
#include "records/collage.h"
#include "records/collage_template.h"
#include "records/crop_rect.h"
#include "records/edge_label_config.h"
#include "records/export_config.h"
#include "records/logo_profile.h"
#include "records/marker_config.h"
#include "records/multi_panel.h"
#include "records/preset.h"
#include "records/print_orientation.h"
#include "records/settings.h"
#include "records/triptych_config.h"
#include "utils/image.h"

namespace tvq::fuzz {

// Every record read from command arguments or store files (new ones go at the end, so that a
// corpus keeps its selectors).
using Records =
    std::tuple<CanvasConfig, WrapMethod, MarkerConfig, CropRect, EdgeLabelConfig, ExportConfig,
               BacksideConfig, LogoProfile, std::vector<LogoProfile>, Preset, AppSettings,
               std::vector<CalibrationProfile>, MultiPanelConfig, PanelArrangement,
               std::vector<PanelSourceRect>, TriptychConfig, PrintOrientation, CollageConfig,
               std::vector<CollageTemplate>, std::vector<BatchJob>>;

// Calls f.template operator()<T>() for the record type picked by `selector`.
template <typename F, size_t I = 0>
void with_record(uint8_t selector, F&& f) {
    if constexpr (I < std::tuple_size_v<Records>) {
        if (selector % std::tuple_size_v<Records> == I) {
            f.template operator()<std::tuple_element_t<I, Records>>();
        } else {
            with_record<F, I + 1>(selector, std::forward<F>(f));
        }
    }
}

// Ends the run as a finding when a rule the code promises does not hold.
inline void require(bool holds, const char* rule) {
    if (!holds) {
        std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
        std::abort();
    }
}

// A decoded picture's buffer holds exactly its pixels in its layout.
inline void require_whole(const DecodedImage& image) {
    require(image.samples.size() == size_t(image.width) * image.height * image.bytes_per_pixel(),
            "the buffer matches the size");
}

// One scratch file per process (and extension), rewritten for every input.
inline std::string scratch_file(std::span<const uint8_t> bytes, std::string_view extension) {
    static const std::string dir = [] {
        const char* shm = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(shm);
    }();
    std::string path =
        dir + "/tvq-fuzz-" + std::to_string(::getpid()) + "." + std::string(extension);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace tvq::fuzz
