#pragma once

#include <cstdint>
#include <string>

#include "records/json_engine.h"

namespace tvq {

// Where the logo sits on the back margin (only top or bottom is drawn; see the backside step).
enum class LogoPosition {
    Center,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    TopCenter,
    BottomCenter
};

// A stored logo image with its printing settings.
struct LogoProfile {
    std::string id;
    std::string name;
    std::string file_path;
    std::string thumbnail_data_url;
    LogoPosition position = LogoPosition::Center;
    uint32_t size_percent = 30;  // of the back margin
    uint32_t opacity = 100;      // per cent
    double margin_mm = 10.0;     // stored and returned unchanged
    bool operator==(const LogoProfile&) const = default;
};

const json::PlainEnumDef& enum_def(json::Type<LogoPosition>);
const json::RecordDef<LogoProfile>& record_def(json::Type<LogoProfile>);

}  // namespace tvq
