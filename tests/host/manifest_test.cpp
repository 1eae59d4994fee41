/*
 * Pins the values build_manifest gives the application, from window size and content policy to the
 * decoded icon, and the version strings parse_semantic_version accepts. A deliberate change to one
 * of these values has to be made here too.
 */
#include "host/manifest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tvq::host {
namespace {

TEST(Manifest, FixedValues) {
    const AssetStore store(embedded_assets());
    const AppManifest m = build_manifest(store);
    EXPECT_EQ(m.product_name, "Tolvance");
    EXPECT_EQ(m.version, "26.0.7");
    EXPECT_EQ(m.identifier, "com.tolvance.desktop");
    // Fatal on purpose, since the reference below needs a first window.
    ASSERT_EQ(m.windows.size(), 1u);
    const auto& w = m.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Tolvance");
    EXPECT_EQ(w.width, 1280.0);
    EXPECT_EQ(w.height, 800.0);
    EXPECT_EQ(w.min_width, 1024.0);
    EXPECT_EQ(w.min_height, 700.0);
    EXPECT_TRUE(w.resizable);
    EXPECT_TRUE(w.drag_drop_enabled);
    EXPECT_FALSE(w.fullscreen);
    EXPECT_EQ(m.content_security_policy,
              "default-src 'self'; img-src 'self' asset: blob: data:; style-src 'self' "
              "'unsafe-inline'");
    EXPECT_EQ(m.package.name, "Tolvance");
    EXPECT_EQ(m.package.version.major, 26u);
    EXPECT_EQ(m.package.version.minor, 0u);
    EXPECT_EQ(m.package.version.patch, 7u);
    EXPECT_EQ(m.package.authors, "Tolvance");
    EXPECT_EQ(m.package.description, "Desktop app for canvas print preparation");
    EXPECT_EQ(m.package.crate_name, "tolvance");
    EXPECT_EQ(m.bundle_icons.front(), "icons/32x32.png");
    EXPECT_EQ(m.default_icon.width, 32);
    EXPECT_EQ(m.default_icon.height, 32);
    // 32 x 32 pixels of 4 bytes are 4096; fatal because the checks below index up to 4095.
    ASSERT_EQ(m.default_icon.rgba.size(), 4096u);
    // Transparent corners.
    const auto& px = m.default_icon.rgba;
    // Alpha of pixel (x, y) is at (y * 32 + x) * 4 + 3: the corners are 3, 127, 3971 and 4095, the
    // opaque middle is 2115.
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[31 * 4 + 3], 0);
    EXPECT_EQ(px[(31 * 32) * 4 + 3], 0);
    EXPECT_EQ(px[4095], 0);
    EXPECT_EQ(px[(16 * 32 + 16) * 4 + 3], 255);
    // The manifest points at the caller's store, which must outlive it.
    EXPECT_EQ(m.assets, &store);
}

TEST(SemanticVersion, ParsesThreeNumbersOnly) {
    const auto v = parse_semantic_version("26.0.7");
    EXPECT_EQ(v.major, 26u);
    // Missing, extra or empty parts, signs, leading zeros and trailing spaces are all refused.
    for (const char* bad :
         {"", "26", "26.0", "26.0.x", "26.0.7.1", "26..7", "-1.0.0", "01.0.0", "26.0.7 "}) {
        EXPECT_THROW(parse_semantic_version(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace tvq::host
