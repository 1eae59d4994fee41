/*
 * Puts together the program's fixed description: names, version, window settings, icon and a link
 * to the page's assets. Values that do not fit throw here, so a bad build fails when the manifest
 * is built.
 */
#include "host/manifest.h"

#include <charconv>
#include <stdexcept>

#include "base/app_context.h"

namespace tvq::host {

extern const std::uint8_t kWindowIcon[];
extern const std::size_t kWindowIcon_size;

namespace {

// The whole part must be digits: "12a" stops at the "a" and throws, as do an empty part and a
// number too large for unsigned. "0" passes.
unsigned parse_number(std::string_view part, const std::string& whole) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Leading zeros are not allowed in a semantic version ("01").
    if (part.empty() || ec != std::errc{} || end != part.data() + part.size() ||
        (part.size() > 1 && part[0] == '0')) {
        throw std::invalid_argument("not a semantic version: " + whole);
    }
    return value;
}

}  // namespace

SemanticVersion parse_semantic_version(const std::string& text) {
    const auto dot1 = text.find('.');
    const auto dot2 = dot1 == std::string::npos ? std::string::npos : text.find('.', dot1 + 1);
    if (dot2 == std::string::npos) throw std::invalid_argument("not a semantic version: " + text);
    const std::string_view t(text);
    return SemanticVersion{parse_number(t.substr(0, dot1), text),
                           parse_number(t.substr(dot1 + 1, dot2 - dot1 - 1), text),
                           parse_number(t.substr(dot2 + 1), text)};
}

AppManifest build_manifest(const AssetStore& assets) {
    AppManifest m;
    m.product_name = "Tolvance";
    m.version = TVQ_VERSION;
    m.identifier = std::string(kAppIdentifier);

    WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    main.title = m.product_name;
    main.width = 1280.0;
    main.height = 800.0;
    main.min_width = 1024.0;
    main.min_height = 700.0;
    m.windows.push_back(main);

    m.content_security_policy = std::string(kContentSecurityPolicy);
    m.dev_url = "http://localhost:1420/";
    if (!m.dev_url.starts_with("http://") || m.dev_url.find(':', 7) == std::string::npos)
        throw std::invalid_argument("development address does not parse");
    m.frontend_dist = "../dist";
    m.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                      "icons/icon.icns", "icons/icon.ico"};

    m.package.name = m.product_name;
    m.package.version = parse_semantic_version(m.version);
    m.package.authors = "Tolvance";
    m.package.description = "Desktop app for canvas print preparation";
    m.package.crate_name = "tolvance";

    // 32 * 32 pixels of 4 bytes make 4096. create_main_window derives its row length from these
    // dimensions.
    if (kWindowIcon_size != 32 * 32 * 4) throw std::length_error("window icon is not 32x32 RGBA");
    m.default_icon = WindowIcon{std::span(kWindowIcon, kWindowIcon_size), 32, 32};
    // Only the address is kept, so the caller's store must outlive the manifest.
    m.assets = &assets;
    return m;
}

}  // namespace tvq::host
