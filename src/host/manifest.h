#pragma once

// The application's fixed description, made once at start-up before anything is built:
// product, version, the main window, the page's security policy and permissions, the package
// information, the default window icon and the embedded page.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/assets.h"

namespace tvq::host {

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
};

// Throws std::invalid_argument when the text is not MAJOR.MINOR.PATCH.
SemanticVersion parse_semantic_version(const std::string& text);

struct WindowConfig {
    std::string label;
    std::string url;  // a page of the program's own
    std::string title;
    double width = 0;
    double height = 0;
    double min_width = 0;
    double min_height = 0;
    bool resizable = true;
    bool maximized = false;
    bool fullscreen = false;
    bool decorated = true;
    bool visible = true;
    bool focus = true;
    bool drag_drop_enabled = true;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string crate_name;
};

struct WindowIcon {
    std::span<const std::uint8_t> rgba;  // rows from the top, 8-bit RGBA
    int width = 0;
    int height = 0;
};

struct AppManifest {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    std::string content_security_policy;
    std::string dev_url;  // only a development build would load it; this program never does
    std::string frontend_dist;
    std::vector<std::string> bundle_icons;
    PackageInfo package;
    WindowIcon default_icon;
    const AssetStore* assets = nullptr;
};

// Builds the manifest around the asset store (which must outlive it). Throws on a version or
// address that does not parse, or when memory runs out.
AppManifest build_manifest(const AssetStore& assets);

// The URL under which the program serves its own page.
inline constexpr std::string_view kAppScheme = "tolvance";
inline constexpr std::string_view kAppOrigin = "tolvance://localhost";

}  // namespace tvq::host
