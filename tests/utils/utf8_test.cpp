/*
 * Checks UTF-8 from both ends: encoding single code points, and turning arbitrary bytes into text
 * that is valid. Lossy replacement and echo_text must both yield valid UTF-8 whatever they are
 * given, so their loops test validity as well as the exact output. The last tests cover file names
 * that fall back to a given default and the filter for acceptable names.
 */
#include "utils/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/paths.h"

namespace tvq {
namespace {

TEST(Utf8, AppendsEachCodePointInTheShortestForm) {
    struct Case {
        char32_t code_point;
        std::string bytes;
    };
    // The rows sit on both sides of each length change: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
    // 0x10000. The zero row needs the counted constructor, because a literal would end at the zero
    // byte and compare as empty.
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE4, "\xC3\xA4"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // Starting from "a" shows that the call appends and does not overwrite.
        std::string out = "a";
        append_utf8(out, c.code_point);
        EXPECT_EQ(out, "a" + c.bytes) << uint32_t(c.code_point);
        EXPECT_TRUE(is_valid_utf8(out));
    }
}

TEST(Utf8, LossyReplacesEachInvalidSequence) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // One replacement stands for the longest prefix that could still have begun a valid sequence.
    // E2 82 is such a prefix, so it counts once; ED cannot be followed by A0, so ED, A0 and 80
    // each count separately. The literal before "b" is split because \xFFb would be read as one
    // hex escape.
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

TEST(EchoText, ControlsAreEscapedInvalidBytesReplacedAndLongValuesCut) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string in;
        EchoQuoting quoting;
        std::string out;
    } cases[] = {
        {"photo.jpg", EchoQuoting::Bare, "photo.jpg"},
        {std::string("a\0b", 3), EchoQuoting::Bare, "a\\0b"},
        {"line\nnext\tcol\rret", EchoQuoting::Bare, "line\\nnext\\tcol\\rret"},
        {"\x1b[31mred\x7f", EchoQuoting::Bare, "\\u{1b}[31mred\\u{7f}"},
        {"c1 \xC2\x9B here", EchoQuoting::Bare, "c1 \\u{9b} here"},
        {"K\xC3\xA4se \xF0\x9F\x98\x80", EchoQuoting::Bare, "K\xC3\xA4se \xF0\x9F\x98\x80"},
        {"bad \xFF\xFE end", EchoQuoting::Bare, "bad " + fffd + fffd + " end"},
        {"say \"hi\" \\o/", EchoQuoting::Bare, "say \"hi\" \\o/"},
        {"say \"hi\" \\o/", EchoQuoting::Quoted, "say \\\"hi\\\" \\\\o/"},
        {std::string(200, 'x'), EchoQuoting::Bare, std::string(200, 'x')},
        {std::string(100 * 1024, 'x'), EchoQuoting::Bare, std::string(200, 'x') + ellipsis},
        // The cut falls inside a two-byte letter: the whole letter goes.
        {std::string(199, 'x') + "\xC3\xA4" + "tail", EchoQuoting::Bare,
         std::string(199, 'x') + ellipsis},
    };
    for (const Case& c : cases) {
        // Only the first 40 bytes label a failure, which keeps the 100 KiB row from flooding the
        // log.
        SCOPED_TRACE(c.in.substr(0, 40));
        const std::string echoed = echo_text(c.in, c.quoting);
        EXPECT_EQ(echoed, c.out);
        EXPECT_TRUE(is_valid_utf8(echoed));
    }
}

TEST(Utf8, NamesWithFallbacks) {
    EXPECT_EQ(path_file_name_or("/a/IMG_1.jpg", "unknown"), "IMG_1.jpg");
    EXPECT_EQ(path_file_name_or("/a/..", "unknown"), "unknown");
    // The fallback also covers a name that exists but is not valid UTF-8.
    EXPECT_EQ(path_file_name_or("/a/\xFF.jpg", "unknown"), "unknown");
    EXPECT_EQ(path_file_stem_or("/a/IMG_1.tar.jpg", "output"), "IMG_1.tar");
    EXPECT_EQ(path_file_stem_or("/a/.hidden", "output"), ".hidden");
    EXPECT_EQ(path_file_stem_or("/", "output"), "output");
}

TEST(Utf8, SafeFileNames) {
    EXPECT_TRUE(is_safe_file_name("preset-1"));
    EXPECT_TRUE(is_safe_file_name(".x"));
    // A leading dot is accepted, but the two directory names "." and ".." are not. The length
    // argument keeps the zero byte in the last entry, which would otherwise shrink to "a".
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "a/b", std::string("a\0b", 3)})
        EXPECT_FALSE(is_safe_file_name(bad)) << bad;
}

}  // namespace
}  // namespace tvq
