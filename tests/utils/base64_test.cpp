/*
 * Checks base64 encoding against fixed strings, then runs a table of texts through the decoder,
 * where a null expectation means the text must be refused.
 */
#include "utils/base64.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

std::span<const uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Base64, EncodesWithPaddingAndDecodesStrictly) {
    EXPECT_EQ(base64_encode(bytes("")), "");
    EXPECT_EQ(base64_encode(bytes("f")), "Zg==");
    EXPECT_EQ(base64_encode(bytes("foobar")), "Zm9vYmFy");
    // Padding may be left out but not miscounted. "Zh==" is refused because h is 33, binary
    // 100001, and its low four bits, which belong to no byte, are not zero; in "Zg==" they are.
    const struct {
        const char* text;
        const char* decoded;  // nullptr: refused
    } cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zg", "f"},
        {"Zm8=", "fo"},
        {"Zm8", "fo"},
        {"Zm9v", "foo"},
        {"+/+/", "\xfb\xff\xbf"},
        {"Z", nullptr},
        {"Zg=", nullptr},
        {"Zm9v=", nullptr},
        {"Zh==", nullptr},
        {"Zg==Zg==", nullptr},
        {"Zm 9v", nullptr},
        {"Zm9v\n", nullptr},
        {"Zm-_", nullptr},
        {"===", nullptr},
    };
    for (const auto& c : cases) {
        const auto r = base64_decode(c.text);
        if (!c.decoded) {
            EXPECT_FALSE(r.ok()) << c.text;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
        EXPECT_EQ(std::string(r->begin(), r->end()), c.decoded) << c.text;
    }
}

}  // namespace
}  // namespace tvq
