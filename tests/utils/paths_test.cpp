/*
 * Checks how a path is split into file name, stem and extension, running each table row through
 * all three lookups, then checks that case changes touch ASCII letters only.
 */
#include "utils/paths.h"

#include <gtest/gtest.h>

namespace tvq {
namespace {

TEST(PathExtension, FollowsTheFileNameRules) {
    struct Case {
        const char* path;
        std::optional<std::string> lower;
        std::optional<std::string> name;
        std::optional<std::string> stem;
    };
    // An empty extension differs from a missing one: "photo." has "", while "photo" and ".jpg"
    // have none. A trailing slash or "/." is ignored, but ".." and "/" yield no name at all. Bytes
    // that are not UTF-8 stay in the name and stem, while the lowercased extension is dropped.
    const Case cases[] = {
        {"/photos/photo.JPG", "jpg", "photo.JPG", "photo"},
        {"photo.tar.Gz", "gz", "photo.tar.Gz", "photo.tar"},
        {"/photos/.jpg", std::nullopt, ".jpg", ".jpg"},
        {"/photos/photo", std::nullopt, "photo", "photo"},
        {"/photos/photo.", "", "photo.", "photo"},
        {"/photos/..", std::nullopt, std::nullopt, std::nullopt},
        {"/", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"/photos/dir.d/", "d", "dir.d", "dir"},
        {"/photos/a.png/.", "png", "a.png", "a"},
        {"/photos/bad.\xff\xfe", std::nullopt, "bad.\xff\xfe", "bad"},
        {"IMG_0001.HEIC", "heic", "IMG_0001.HEIC", "IMG_0001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_extension_lower(c.path), c.lower) << c.path;
        const auto name = path_file_name(c.path);
        EXPECT_EQ(name ? std::optional<std::string>(std::string(*name)) : std::nullopt, c.name)
            << c.path;
        const auto stem = path_file_stem(c.path);
        EXPECT_EQ(stem ? std::optional<std::string>(std::string(*stem)) : std::nullopt, c.stem)
            << c.path;
    }
    EXPECT_EQ(path_extension("x/Brand Logo.PNG"), "PNG");
    // The two bytes of "Ä" pass through unchanged.
    EXPECT_EQ(ascii_lower("ÄbC"), "Äbc");
    EXPECT_EQ(ascii_upper("ab12-ä"), "AB12-ä");
}

}  // namespace
}  // namespace tvq
