/*
 * Checks which command-line arguments are taken as image files to open. The extension is cut from
 * the path, compared with the supported list, and the path is kept only if it leads to an existing
 * file. The tests create real files, folders and links in a temporary directory, because the
 * filter asks the file system.
 */
#include "host/open_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/fake_context.h"

namespace tvq::host {
namespace {

using tvq::testing::TempDir;

void touch(const std::filesystem::path& p) {
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the caller goes on.
    std::ofstream(p) << "x";
}

// The list itself is matched in lower case only, so "JPG" fails here. Folding has to happen before
// the call, which is why the path filter still keeps photo.JPG.
TEST(ImageExtension, SupportedAfterFoldingAsciiCase) {
    for (const char* e : {"jpg", "jpeg", "png", "tif", "tiff", "webp", "heic", "heif"}) {
        EXPECT_TRUE(is_supported_image_extension(e)) << e;
    }
    for (const char* e : {"JPG", "gif", "bmp", "jpg ", "", "jp", "pdf"}) {
        EXPECT_FALSE(is_supported_image_extension(e)) << e;
    }
}

// An empty extension and none at all are different results: "photo." has a dot with nothing after
// it, while ".jpg" is a hidden file's name without an extension. Dots in parent folders do not
// count, and a trailing slash is ignored.
TEST(FileExtension, LastDotOfTheLastComponent) {
    EXPECT_EQ(file_extension("/a/archive.tar.jpg"), "jpg");
    EXPECT_EQ(file_extension("photo."), "");
    EXPECT_EQ(file_extension("/a/.jpg"), std::nullopt);
    EXPECT_EQ(file_extension("/a/b.d/noext"), std::nullopt);
    EXPECT_EQ(file_extension("/a/.."), std::nullopt);
    EXPECT_EQ(file_extension("x.png/"), "png");
    EXPECT_EQ(file_extension(""), std::nullopt);
}

TEST(PathFilter, KeepsExistingImageFilesAndDropsTheRest) {
    TempDir dir;
    const std::string base = dir.path().string();
    touch(dir / "photo.JPG");
    touch(dir / "archive.tar.jpg");
    touch(dir / ".jpg");
    touch(dir / "photo.");
    touch(dir / "notes.txt");
    touch(dir / "space.jpg ");
    // This folder and the dangling link below both have a supported extension, so only the look at
    // the file system can drop them.
    std::filesystem::create_directory(dir / "folder.png");
    std::filesystem::create_symlink(dir / "photo.JPG", dir / "link.jpeg");
    std::filesystem::create_symlink(dir / "gone.jpg", dir / "dangling.jpg");

    struct Case {
        std::string argument;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"photo.JPG", base + "/photo.JPG"},  // joined to the folder, case kept
        {base + "/photo.JPG", base + "/photo.JPG"},
        {"archive.tar.jpg", base + "/archive.tar.jpg"},
        {"link.jpeg", base + "/link.jpeg"},      // kept under the link's own path
        {"./photo.JPG", base + "/./photo.JPG"},  // not normalised
        {".jpg", std::nullopt},
        {"photo.", std::nullopt},
        {"notes.txt", std::nullopt},
        {"space.jpg ", std::nullopt},
        {"folder.png", std::nullopt},
        {"dangling.jpg", std::nullopt},
        {"missing.png", std::nullopt},
        {"--automation", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filter_image_path(c.argument, base), c.kept) << c.argument;
    }
}

TEST(PathFilter, OrderAndDuplicatesKeptAndEmptyBaseLeavesPathsRelative) {
    TempDir dir;
    touch(dir / "a.png");
    touch(dir / "b.webp");
    const std::string base = dir.path().string();
    const std::vector<std::string> args = {"b.webp", "a.png", "nope.jpg", "b.webp"};
    EXPECT_EQ(filter_image_paths(args, base),
              (std::vector<std::string>{base + "/b.webp", base + "/a.png", base + "/b.webp"}));

    // The working directory belongs to the whole process, so it is put back before the temporary
    // folder goes away and other tests run. The check in between is an EXPECT, which lets the
    // restoring line run even when it fails.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(filter_image_path("a.png", ""), "a.png");
    std::filesystem::current_path(old);
}

TEST(PathFilter, InvalidUtf8InAKeptPathIsReplaced) {
    TempDir dir;
    const std::string name = "caf\xe9.png";  // Latin-1 e-acute
    touch(dir.path() / name);
    auto kept = filter_image_path(name, dir.path().string());
    ASSERT_TRUE(kept);
    // In UTF-8 the byte e9 opens a three-byte sequence, but a dot follows, so it becomes the
    // replacement character U+FFFD, encoded as ef bf bd. The result is valid text but no longer
    // the file's name on disk.
    EXPECT_EQ(*kept, dir.path().string() + "/caf\xef\xbf\xbd.png");
    // An extension that is not text is dropped.
    touch(dir.path() / "x.pn\xe9");
    EXPECT_FALSE(filter_image_path("x.pn\xe9", dir.path().string()));
}

}  // namespace
}  // namespace tvq::host
