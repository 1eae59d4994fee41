/*
 * Checks the page files embedded in the program and how requests for them are answered. The tests
 * build an AssetStore over the embedded table and compare what it decodes with the files under
 * TVQ_UI_DIST, so that directory must hold the same build the table was made from. Requests then
 * go through serve_asset, where a path outside the table gets the page shell, and brotli_decode is
 * given cut and corrupt streams.
 */
#include "host/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace tvq::host {
namespace {

// The key begins with a slash, so appending it to the directory gives the path. The stream is not
// checked: a file that cannot be opened reads as an empty string.
std::string read_dist(const std::string& key) {
    std::ifstream in(std::string(TVQ_UI_DIST) + key, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(EmbeddedAssets, EveryFileOfThePageBuildDecodesToItsBytes) {
    const AssetStore store(embedded_assets());
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TVQ_UI_DIST)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // A file assets/a.js below the directory becomes the key "/assets/a.js"; generic_string
        // keeps forward slashes on every platform.
        const std::string key =
            "/" + std::filesystem::relative(entry.path(), TVQ_UI_DIST).generic_string();
        auto decoded = store.get(key);
        ASSERT_TRUE(decoded) << key;
        EXPECT_EQ(decoded->size(), entry.file_size()) << key;
        EXPECT_EQ(*decoded, read_dist(key)) << key;
    }
    // Each file was found above, so equal counts mean the table holds no entry without a file.
    EXPECT_EQ(files, store.entries().size());
    EXPECT_TRUE(store.contains("/index.html"));
    EXPECT_TRUE(store.contains("/logo-32.png"));
}

TEST(EmbeddedAssets, TheShellNamesOnlyFilesOfTheTable) {
    const AssetStore store(embedded_assets());
    const auto shell = store.get("/index.html");
    ASSERT_TRUE(shell);
    // The raw string needs its own delimiter because the pattern itself contains )" and would end
    // a plain one early. Group 2 is the path.
    const std::regex ref(R"re((src|href)="(/assets/[^"]+)")re");
    int found = 0;
    for (std::sregex_iterator it(shell->begin(), shell->end(), ref), end; it != end; ++it) {
        EXPECT_TRUE(store.contains((*it)[2].str())) << (*it)[2].str();
        ++found;
    }
    // Without this, a shell in which the pattern matches nothing would pass the loop unchecked.
    EXPECT_GE(found, 1);
    EXPECT_NE(shell->find(R"(<html lang="de">)"), std::string::npos);
    EXPECT_NE(shell->find(R"(<div id="root"></div>)"), std::string::npos);
    EXPECT_NE(shell->find("type=\"module\" crossorigin"), std::string::npos);
}

TEST(ServeAsset, UnknownPathsAndTheRootGetTheShellWithThePolicy) {
    const AssetStore store(embedded_assets());
    const auto shell = store.get("/index.html");
    for (const char* path :
         {"/", "", "/favicon.svg", "/no/such/page", "/index.html?x=1", "/assets/missing.js"}) {
        auto response = serve_asset(store, path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->body, *shell) << path;
        EXPECT_EQ(response->mime_type, "text/html") << path;
        EXPECT_TRUE(response->is_html) << path;
    }
    auto logo = serve_asset(store, "/logo-32.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->mime_type, "image/png");
    EXPECT_FALSE(logo->is_html);
    // Byte 0 of a PNG signature is not a letter; the name follows in bytes 1 to 3.
    EXPECT_EQ(logo->body.substr(1, 3), "PNG");
}

TEST(ServeAsset, MimeTypesByExtension) {
    struct Case {
        const char* path;
        const char* type;
    };
    // "/A.PNG" shows that case is ignored, "/a.js.map2" that only the last extension counts.
    for (const Case& c :
         {Case{"/a.js", "text/javascript"}, Case{"/a.css", "text/css"}, Case{"/A.PNG", "image/png"},
          Case{"/x.svg", "image/svg+xml"}, Case{"/f.woff2", "font/woff2"},
          Case{"/i.html", "text/html"}, Case{"/data.json", "application/json"},
          Case{"/blob", "application/octet-stream"},
          Case{"/a.js.map2", "application/octet-stream"}}) {
        EXPECT_EQ(mime_type_for(c.path), c.type) << c.path;
    }
}

TEST(BrotliDecode, CorruptOrTruncatedStreamsGiveNothing) {
    const auto& first = embedded_assets().front();
    // Keeps the shortened size below from wrapping around, as it is unsigned.
    ASSERT_GT(first.data_size, 4u);
    EXPECT_TRUE(brotli_decode(first.data, first.data_size));
    EXPECT_FALSE(brotli_decode(first.data, first.data_size - 2));
    const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
    EXPECT_FALSE(brotli_decode(garbage, sizeof garbage));
    // A store whose shell does not decode serves nothing rather than half a page.
    const std::uint8_t bad[] = {0x1b, 0xff};
    const AssetEntry table[] = {{"/index.html", 11, bad, sizeof bad}};
    EXPECT_FALSE(serve_asset(AssetStore(table), "/"));
}

}  // namespace
}  // namespace tvq::host
