#include "utils/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/paths.h"

namespace tvq {
namespace {

TEST(Utf8, LossyReplacesEachInvalidSequence) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain"},
        {"K\xC3\xA4se", "K\xC3\xA4se"},
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xE2\x82", fffd},                    // truncated: one replacement
        {"\xE2\x82z", fffd + "z"},             // maximal prefix, then the next byte
        {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate is no valid prefix
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xC0\xAF", fffd + fffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.out);
        EXPECT_TRUE(is_valid_utf8(utf8_lossy(c.in)));
    }
}

TEST(Utf8, NamesWithFallbacks) {
    EXPECT_EQ(path_file_name_or("/a/IMG_1.jpg", "unknown"), "IMG_1.jpg");
    EXPECT_EQ(path_file_name_or("/a/..", "unknown"), "unknown");
    EXPECT_EQ(path_file_name_or("/a/\xFF.jpg", "unknown"), "unknown");
    EXPECT_EQ(path_file_stem_or("/a/IMG_1.tar.jpg", "output"), "IMG_1.tar");
    EXPECT_EQ(path_file_stem_or("/a/.hidden", "output"), ".hidden");
    EXPECT_EQ(path_file_stem_or("/", "output"), "output");
}

TEST(Utf8, SafeFileNames) {
    EXPECT_TRUE(is_safe_file_name("preset-1"));
    EXPECT_TRUE(is_safe_file_name(".x"));
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "a/b", std::string("a\0b", 3)})
        EXPECT_FALSE(is_safe_file_name(bad)) << bad;
}

}  // namespace
}  // namespace tvq
