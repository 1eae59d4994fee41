// fuzz_seeds OUT: writes a small seed corpus for every fuzz target into OUT/<target>/, made by
// our own writers (records through the JSON engine, images through the test fixtures' and the
// print writers, EXIF blocks through the test builder).

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "codecs/jpeg_save.h"
#include "codecs/source_profile.h"
#include "codecs/tiff_save.h"
#include "fuzz/fuzz_support.h"
#include "support/exif_builder.h"
#include "support/image_files.h"
#include "support/test_images.h"
#include "utils/base64.h"

namespace fs = std::filesystem;
using namespace tvq;

namespace {

// Set once by main before the first seed is written; seed and file_bytes both build their paths
// from it.
fs::path g_out;
// One counter for all targets, so no two seeds share a name, and the numbers inside one target's
// directory have gaps.
int g_count = 0;

// Creates the target's directory on first use. The name comes from the counter alone, so the same
// order of calls gives the same names on the next run.
void seed(const std::string& target, const std::vector<uint8_t>& bytes) {
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    testing::write_bytes(dir / ("seed-" + std::to_string(g_count++)), bytes);
}

// Lays out the input as the JSON targets take it apart: data[0] picks the record, the text starts
// at data + 1.
std::vector<uint8_t> with_selector(uint8_t selector, const std::string& text) {
    std::vector<uint8_t> bytes{selector};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Turns a writer that needs a path into plain bytes. Every call uses the same scratch file, so
// calls must not be nested; a writer that reports failure gives an empty vector.
std::vector<uint8_t> file_bytes(const std::function<bool(const fs::path&)>& write) {
    const fs::path scratch = g_out / ".scratch";
    if (!write(scratch)) return {};
    auto bytes = testing::read_bytes(scratch);
    fs::remove(scratch);
    return bytes;
}

// The selector byte that picks T in the JSON targets.
template <typename T, size_t I = 0>
constexpr uint8_t selector_of() {
    // Counts up through the tuple until the type matches: CanvasConfig gives 0, WrapMethod 1,
    // PrintOrientation 16. A type that is not in Records runs past the end of the tuple and does
    // not compile.
    if constexpr (std::is_same_v<std::tuple_element_t<I, fuzz::Records>, T>) {
        return uint8_t(I);
    } else {
        return selector_of<T, I + 1>();
    }
}

// The selector follows from the argument's type, so a record cannot be filed under another
// record's byte. Each target gets the form it writes itself: pretty text for json_text, compact
// for json_value.
template <typename T>
void record_seeds(const T& record) {
    seed("json_text", with_selector(selector_of<T>(), json::to_pretty(record)));
    seed("json_value", with_selector(selector_of<T>(), json::to_compact(record)));
}

void json_seeds() {
    // One default-made record of each type in Records, so a type added there gets its seeds
    // without a change here.
    std::apply([](const auto&... records) { (record_seeds(records), ...); }, fuzz::Records{});
    record_seeds(PrintOrientation::Crosswise);
    for (const Preset& p : builtin_presets()) record_seeds(p);
    record_seeds(default_settings());
    record_seeds(default_edge_label_config());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT\n");
        return 2;
    }
    g_out = argv[1];
    fs::create_directories(g_out);

    json_seeds();

    const RgbImage photo = testing::gradient_image(48, 32);
    const std::vector<uint8_t> jpeg = testing::encode_jpeg(photo, 90);
    const std::vector<uint8_t> jpeg420 = testing::encode_jpeg(photo, 75, true);
    const uint8_t ink[4] = {10, 200, 30, 5};
    const std::vector<uint8_t> cmyk = testing::encode_cmyk_jpeg(16, 16, ink);
    // The leading byte is the index into the target's scale table: 0, 1, 2, 3 stand for scales 1,
    // 2, 4, 8. With three pictures that makes 12 seeds.
    for (uint8_t scale = 0; scale < 4; ++scale) {
        for (const auto* j : {&jpeg, &jpeg420, &cmyk}) {
            std::vector<uint8_t> s{scale};
            s.insert(s.end(), j->begin(), j->end());
            seed("decode_jpeg", s);
        }
    }

    for (PixelLayout layout :
         {PixelLayout::Grey8, PixelLayout::GreyAlpha16, PixelLayout::Rgb8, PixelLayout::Rgba16}) {
        seed("png_load", file_bytes([&](const fs::path& p) {
                 return testing::write_png(p, testing::patterned(9, 7, layout));
             }));
    }
    for (PixelLayout layout : {PixelLayout::Rgb8, PixelLayout::Rgba8}) {
        seed("decode_webp", file_bytes([&](const fs::path& p) {
                 return testing::write_webp(p, testing::patterned(9, 7, layout));
             }));
    }
    for (bool tiled : {false, true}) {
        for (PixelLayout layout : {PixelLayout::Grey16, PixelLayout::Rgb8, PixelLayout::Rgba32F}) {
            seed("tiff_load", file_bytes([&](const fs::path& p) {
                     return testing::write_tiff(p, testing::patterned(20, 18, layout), tiled);
                 }));
        }
    }
    for (bool lzw : {false, true}) {
        const auto tiff = file_bytes([&](const fs::path& p) {
            return tiff_save(p, photo, 300, builtin_srgb_profile(), lzw).ok();
        });
        seed("tiff_load", tiff);
        // The icc target takes data[0] % 3 as its file kind: 2 is "tif", 0 below is "jpg" and 1 is
        // "png".
        std::vector<uint8_t> s{2};
        s.insert(s.end(), tiff.begin(), tiff.end());
        seed("icc", s);
    }

    std::vector<uint8_t> with_profile = embed_icc_profile(jpeg, builtin_srgb_profile());
    with_profile.insert(with_profile.begin(), uint8_t{0});
    seed("icc", with_profile);
    // The selector and then only the eight signature bytes of a PNG, with no chunk after them.
    seed("icc", std::vector<uint8_t>{1, 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    testing::ExifBuilder little, big(true);
    for (testing::ExifBuilder* b : {&little, &big}) {
        const auto block =
            b->build({b->short_value(274, 6), testing::ExifBuilder::ascii(305, "camera")},
                     {b->rational(282, 300, 1), b->short_value(40961, 1)},
                     {b->long_value(513, 0), b->long_value(514, 0)});
        // The bare block feeds parse_exif directly; the JPEG around the same block feeds the
        // readers that open a file.
        seed("exif", block);
        seed("exif", testing::jpeg_with_exif(jpeg, block));
    }

    // The whole URL is meant for decode_source_preview. Its ':' and ';' are outside the Base64
    // alphabet, so the round-trip check needs the bare text seeded below.
    const std::string url = "data:image/jpeg;base64," + base64_encode(jpeg);
    seed("base64", std::vector<uint8_t>(url.begin(), url.end()));
    const std::string bare = base64_encode(jpeg420);
    seed("base64", std::vector<uint8_t>(bare.begin(), bare.end()));
    std::printf("%d seeds in %s\n", g_count, g_out.c_str());
    return 0;
}
