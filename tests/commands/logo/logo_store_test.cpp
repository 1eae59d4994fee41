/*
 * Exercises the logo store, a folder of imported images beside profiles.json, the list that
 * describes them. An import copies the image in under a new id, makes a thumbnail and appends a
 * profile; updates and deletes then work on that list. Reading the list also tidies up: it removes
 * images that no profile names and remakes black thumbnails left by earlier imports, but only when
 * the list parses. The tests call the functions directly or through the dispatcher, and several
 * write profiles.json by hand to set up states the store must cope with. The last one kills
 * importing processes and checks that images and profiles still match.
 */
#include "commands/logo/logo_store.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "codecs/jpeg_save.h"
#include "commands/dispatcher.h"
#include "support/answers.h"
#include "support/fake_context.h"
#include "support/image_files.h"
#include "support/test_images.h"
#include "utils/atomic_file.h"
#include "utils/base64.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each starts with an empty data folder in ctx_
// and an empty files_ folder, which stands for the user's own files outside the store.
class LogoStoreTest : public ::testing::Test {
  protected:
    // Gives the path without creating the folder. Tests that put files there before any store call
    // have to create it themselves.
    fs::path logos() const { return ctx_.data_home().value() / "com.tolvance.desktop" / "logos"; }
    fs::path profiles_json() const { return logos() / "profiles.json"; }

    // Writes a source image outside the store. The check is an EXPECT because the function returns
    // a path.
    fs::path png(const std::string& name, uint32_t w, uint32_t h,
                 PixelLayout layout = PixelLayout::Rgb8) {
        const auto p = files_ / name;
        EXPECT_TRUE(testing::write_png(p, testing::patterned(w, h, layout)));
        return p;
    }
    // Sends one command and blocks until its answer arrives, so callers may look at the disk right
    // afterwards. The text starts with "ok:" or "error:".
    std::string call(std::string_view name, const nlohmann::json& args) {
        testing::Answers answers;
        EXPECT_TRUE(dispatch(ctx_, name, args, answers.sink(0)));
        EXPECT_TRUE(answers.wait_for(1));
        return answers.of(0).at(0);
    }
    // Goes around the store to plant any text as the list, valid or not.
    void write_profiles(const std::string& text) {
        fs::create_directories(logos());
        ASSERT_TRUE(testing::write_bytes(profiles_json(), text));
    }

    testing::FakeContext ctx_;
    testing::TempDir files_;
};

// Fails the calling test if the profile's thumbnail is not a base64 JPEG data URL.
testing::DecodedJpeg thumbnail_of(const LogoProfile& p) {
    const std::string prefix = "data:image/jpeg;base64,";
    EXPECT_EQ(p.thumbnail_data_url.rfind(prefix, 0), 0u);
    auto bytes = base64_decode(std::string_view(p.thumbnail_data_url).substr(prefix.size()));
    EXPECT_TRUE(bytes.ok());
    return testing::decode_with_turbojpeg(*bytes);
}

TEST_F(LogoStoreTest, AFreshStoreListsNothingAndMakesItsFolder) {
    EXPECT_EQ(call("list_logos", nlohmann::json::object()), "ok:[]");
    EXPECT_TRUE(fs::is_directory(logos()));
    // Reading creates the folder but no list; an absent list counts as an empty one.
    EXPECT_FALSE(fs::exists(profiles_json()));
}

TEST_F(LogoStoreTest, ImportCopiesTheFileAndAppendsANewProfile) {
    const auto source = png("Brand Logo.PNG", 1000, 250);
    auto profile = import_logo(ctx_, source.string(), "Brand");
    ASSERT_TRUE(profile.ok()) << profile.error();
    EXPECT_EQ(profile->id.rfind("logo-", 0), 0u);
    // "logo-" is 5 characters and the UUID after it 36.
    EXPECT_EQ(profile->id.size(), 5u + 36u);
    EXPECT_EQ(profile->name, "Brand");
    // The copy is named after the id, so two sources with the same name cannot collide. The
    // extension is kept as it was, upper case included.
    EXPECT_EQ(profile->file_path, (logos() / (profile->id + ".PNG")).string());
    EXPECT_EQ(testing::read_bytes(profile->file_path), testing::read_bytes(source));
    EXPECT_EQ(profile->position, LogoPosition::Center);
    EXPECT_EQ(profile->size_percent, 30u);
    EXPECT_EQ(profile->opacity, 100u);
    EXPECT_EQ(profile->margin_mm, 10.0);
    // The longer side becomes 128: 1000 x 250 gives a height of 250 * 128 / 1000 = 32.
    const auto thumb = thumbnail_of(*profile);
    EXPECT_EQ(thumb.width, 128);
    EXPECT_EQ(thumb.height, 32);

    auto second = import_logo(ctx_, png("tall.png", 10, 2000).string(), "");
    ASSERT_TRUE(second.ok()) << second.error();
    // 10 * 128 / 2000 is 0.64; the short side must end up as 1, since a picture cannot be 0 wide.
    EXPECT_EQ(thumbnail_of(*second).width, 1);
    EXPECT_EQ(thumbnail_of(*second).height, 128);

    const std::string text = tvq::read_file(profiles_json()).value();
    // On disk the list is indented by two spaces, while the command's answer below is compact.
    // Both write a whole margin as 10.0, so it stays a floating-point number.
    EXPECT_NE(text.find("\n  {\n    \"id\": \"" + profile->id + "\",\n    \"name\": \"Brand\""),
              std::string::npos);
    EXPECT_NE(text.find("\"marginMm\": 10.0"), std::string::npos);
    EXPECT_EQ(call("list_logos", {}), "ok:[" + serialize_logo_profile(*profile) + "," +
                                          serialize_logo_profile(*second) + "]");
}

// A black bar across the middle of a clear square whose clear pixels hold black samples, as
// most files write them; the column at the left is half transparent.
DecodedImage black_bar_on_clear() {
    DecodedImage logo = testing::patterned(64, 64, PixelLayout::Rgba8);
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            uint8_t* p = logo.samples.data() + (size_t(y) * 64 + x) * 4;
            p[0] = p[1] = p[2] = 0;
            // Rows 24 to 39 are opaque. Outside them the first 8 columns have alpha 128 and the
            // rest alpha 0. All samples are black, so alpha alone carries the picture.
            p[3] = (y >= 24 && y < 40) ? 255 : x < 8 ? 128 : 0;
        }
    }
    return logo;
}

// The thumbnail of black_bar_on_clear() shows it on white.
void expect_bar_on_white(const LogoProfile& profile) {
    const auto thumb = thumbnail_of(profile);
    // The index in grey() uses 128 as the row length, so the width has to be settled first.
    ASSERT_EQ(thumb.width, 128);
    // Reads the green sample; on a grey picture the three channels are about equal, so one is
    // enough.
    auto grey = [&](uint32_t x, uint32_t y) {
        return int(thumb.rgb[(size_t(y) * 128 + x) * 3 + 1]);
    };
    struct Case {
        uint32_t x, y;
        int low, high;  // JPEG at quality 80 leaves a few levels of noise
    };
    // The 64-pixel logo is doubled, so thumbnail point (100, 64) is logo point (50, 32), inside
    // the bar. Point (4, 10) is logo point (2, 5), black at alpha 128 over white: 255 - 128 = 127,
    // the middle of the allowed range.
    for (const Case& c : {Case{100, 10, 245, 255}, Case{100, 120, 245, 255},  // clear: the white
                          Case{100, 64, 0, 10}, Case{4, 64, 0, 10},           // the bar
                          Case{4, 10, 118, 138}}) {                           // half clear
        EXPECT_GE(grey(c.x, c.y), c.low) << c.x << "," << c.y;
        EXPECT_LE(grey(c.x, c.y), c.high) << c.x << "," << c.y;
    }
}

TEST_F(LogoStoreTest, ThumbnailShowsTheLogoOnTheWhiteItPrintsOn) {
    ASSERT_TRUE(testing::write_png(files_ / "bar.png", black_bar_on_clear()));
    auto profile = import_logo(ctx_, (files_ / "bar.png").string(), "bar");
    ASSERT_TRUE(profile.ok()) << profile.error();
    expect_bar_on_white(*profile);
}

// A profile of black_bar_on_clear() as imports wrote it before thumbnails showed the white:
// the alpha dropped, which leaves the black its clear pixels hold.
LogoProfile profile_with_black_thumbnail(const fs::path& image) {
    // Stands in for the old thumbnail: dropping the alpha of that logo leaves black everywhere.
    auto black = jpeg_encode_baseline(RgbImage::black(128, 128), 80);
    EXPECT_TRUE(black.ok());
    LogoProfile p;
    p.id = image.stem();
    p.name = "Studio";
    p.file_path = image.string();
    p.thumbnail_data_url = "data:image/jpeg;base64," + base64_encode(*black);
    // These settings differ from the import defaults (center, 30, 100, 10.0), so a repair that
    // reset them would be noticed.
    p.position = LogoPosition::BottomRight;
    p.size_percent = 45;
    p.opacity = 70;
    p.margin_mm = 12.5;
    return p;
}

TEST_F(LogoStoreTest, ABlackThumbnailOfAnEarlierImportShowsTheWhiteFromTheNextReadOn) {
    fs::create_directories(logos());
    const fs::path image = logos() / "logo-6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e.png";
    ASSERT_TRUE(testing::write_png(image, black_bar_on_clear()));
    const LogoProfile old = profile_with_black_thumbnail(image);
    ASSERT_TRUE(save_logo_profiles(ctx_, {old}).ok());

    const std::vector<LogoProfile> read = load_logo_profiles(ctx_).value();
    ASSERT_EQ(read.size(), 1u);
    expect_bar_on_white(read[0]);
    // With the old thumbnail put back, the profile must equal the old one, which proves that no
    // other field changed.
    LogoProfile settings_kept = read[0];
    settings_kept.thumbnail_data_url = old.thumbnail_data_url;
    EXPECT_EQ(settings_kept, old);
    // Written back whole and in place, nothing left beside it.
    EXPECT_EQ(
        json::from_text<std::vector<LogoProfile>>(tvq::read_file(profiles_json()).value()).value(),
        read);
    // Names everything in the folder, so a temporary file left by the rewrite would fail here.
    EXPECT_EQ(testing::names_in(logos()),
              (std::vector<std::string>{".profiles.json.lock", image.filename(), "profiles.json"}));
    EXPECT_EQ(call("list_logos", {}), "ok:[" + serialize_logo_profile(read[0]) + "]");

    // Made once: a later read does not open the image again.
    ASSERT_TRUE(testing::write_png(image, testing::patterned(64, 64, PixelLayout::Rgb8)));
    EXPECT_EQ(load_logo_profiles(ctx_).value(), read);
}

TEST_F(LogoStoreTest, AnOldThumbnailStaysWhenItsImageOrTheListCannotBeRead) {
    fs::create_directories(logos());
    const fs::path garbage = logos() / "logo-1.png";
    ASSERT_TRUE(testing::write_bytes(garbage, std::string("not a png")));
    const fs::path folder = logos() / "logo-2.png";
    fs::create_directory(folder);
    // Three ways an image can be unreadable: bytes that are no picture, a folder in its place, and
    // no file at all. None of them may make the read fail or cost the profile.
    const std::vector<LogoProfile> unreadable = {
        profile_with_black_thumbnail(garbage), profile_with_black_thumbnail(folder),
        profile_with_black_thumbnail(logos() / "logo-missing.png")};
    ASSERT_TRUE(save_logo_profiles(ctx_, unreadable).ok());
    const std::string stored = tvq::read_file(profiles_json()).value();
    EXPECT_EQ(load_logo_profiles(ctx_).value(), unreadable);
    // Nothing could be repaired, so the list on disk must keep its exact text.
    EXPECT_EQ(tvq::read_file(profiles_json()).value(), stored);

    // A list that does not parse is left as it is, its readable images too.
    const fs::path image = logos() / "logo-3.png";
    ASSERT_TRUE(testing::write_png(image, black_bar_on_clear()));
    const std::string old = serialize_logo_profile(profile_with_black_thumbnail(image));
    // The first entry is complete and the second is cut off before marginMm, its last field, then
    // closed again. The JSON is well formed, but one entry lacks a field, and that makes the whole
    // list unreadable.
    const std::string not_parsing =
        "[" + old + "," + old.substr(0, old.find(",\"marginMm\"")) + "}]";
    write_profiles(not_parsing);
    EXPECT_EQ(call("list_logos", {}), "ok:[]");
    EXPECT_EQ(tvq::read_file(profiles_json()).value(), not_parsing);
    EXPECT_TRUE(fs::exists(image));
    // A read leaves the bad list where it is and makes no ".bad" copy.
    EXPECT_FALSE(fs::exists(logos() / "profiles.json.bad"));
}

TEST_F(LogoStoreTest, AFailedImportLeavesNoCopyBehind) {
    const auto no_ext = files_ / "logo";
    ASSERT_TRUE(testing::write_png(no_ext, testing::patterned(4, 4, PixelLayout::Rgb8)));
    auto failed = import_logo(ctx_, no_ext.string(), "x");
    EXPECT_EQ(failed.error(), "Failed to open logo: The image format could not be determined");
    // Has an extension the store accepts, so the failure comes from the content.
    ASSERT_TRUE(testing::write_bytes(files_ / "broken.png", std::string("not a png")));
    EXPECT_EQ(import_logo(ctx_, (files_ / "broken.png").string(), "x")
                  .error()
                  .rfind("Failed to open logo: ", 0),
              0u);
    // A missing source is reported by the copy, which shows that the copy comes before the
    // decoding. So a picture that fails to decode has already been copied, and that copy has to be
    // removed again.
    EXPECT_EQ(import_logo(ctx_, (files_ / "missing.png").string(), "x").error(),
              "Copy failed: No such file or directory (os error 2)");
    // A copy that fails half way (here: the source is a folder) leaves no partial file.
    fs::create_directory(files_ / "folder.png");
    EXPECT_EQ(import_logo(ctx_, (files_ / "folder.png").string(), "x").error(),
              "Copy failed: Is a directory (os error 21)");
    // Empty means no list and no lock file either, so failed imports must not get as far as
    // touching the list.
    EXPECT_TRUE(fs::is_empty(logos()));
}

TEST_F(LogoStoreTest, UpdateReplacesTheFirstProfileWithTheId) {
    auto a = import_logo(ctx_, png("a.png", 20, 20).string(), "a").value();
    LogoProfile changed = a;
    changed.name = "renamed";
    changed.position = LogoPosition::BottomRight;
    EXPECT_TRUE(update_logo(ctx_, changed).ok());
    EXPECT_EQ(load_logo_profiles(ctx_).value(), std::vector<LogoProfile>{changed});
    // An unknown id is an error here, whereas delete_logo answers "ok:null" for one.
    LogoProfile unknown = a;
    unknown.id = "logo-unknown";
    EXPECT_EQ(update_logo(ctx_, unknown).error(), "Logo profile not found");
    EXPECT_EQ(call("update_logo", {{"profile", {{"id", "x"}}}}),
              "error:invalid args `profile` for command `update_logo`: missing field `name`");
}

TEST_F(LogoStoreTest, DeleteRemovesTheProfilesAndOnlyTheStoresOwnUnsharedFile) {
    auto a = import_logo(ctx_, png("a.png", 20, 20).string(), "a").value();
    auto b = import_logo(ctx_, png("b.png", 20, 20).string(), "b").value();
    // Deleting an id that is not in the list succeeds and changes nothing.
    EXPECT_EQ(call("delete_logo", {{"logoId", "logo-unknown"}}), "ok:null");
    EXPECT_EQ(load_logo_profiles(ctx_)->size(), 2u);

    EXPECT_EQ(call("delete_logo", {{"logoId", a.id}}), "ok:null");
    EXPECT_FALSE(fs::exists(a.file_path));
    EXPECT_TRUE(fs::exists(b.file_path));
    EXPECT_EQ(load_logo_profiles(ctx_).value(), std::vector<LogoProfile>{b});

    // A profile pointed at a file outside the store, at the list itself, or at a file another
    // profile still shows: the list changes, the file stays.
    const auto outside = files_ / "precious.png";
    ASSERT_TRUE(testing::write_bytes(outside, std::string("keep me")));
    LogoProfile evil = b;
    evil.file_path = outside.string();
    ASSERT_TRUE(save_logo_profiles(ctx_, {evil}).ok());  // a hand-edited list
    EXPECT_TRUE(delete_logo(ctx_, b.id).ok());
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(load_logo_profiles(ctx_)->empty());

    // Three profiles: c and twin share one image, and list names profiles.json itself.
    auto c = import_logo(ctx_, png("c.png", 20, 20).string(), "c").value();
    LogoProfile twin = c;
    twin.id = "logo-twin";
    LogoProfile list = c;
    list.id = "logo-list";
    list.file_path = (logos() / "profiles.json").string();
    ASSERT_TRUE(save_logo_profiles(ctx_, {c, twin, list}).ok());
    // twin still shows the image, so it has to survive this delete. Once twin goes as well,
    // nothing names the file and it is removed.
    EXPECT_TRUE(delete_logo(ctx_, c.id).ok());
    EXPECT_TRUE(fs::exists(c.file_path));
    EXPECT_TRUE(delete_logo(ctx_, list.id).ok());
    EXPECT_TRUE(fs::exists(profiles_json()));
    EXPECT_TRUE(delete_logo(ctx_, twin.id).ok());
    EXPECT_FALSE(fs::exists(c.file_path));
}

TEST_F(LogoStoreTest, DuplicateIdsFromHandEditedFiles) {
    auto a = import_logo(ctx_, png("a.png", 20, 20).string(), "a").value();
    auto b = import_logo(ctx_, png("b.png", 20, 20).string(), "b").value();
    // b_same has the id of a but the image of b, so the two entries can still be told apart.
    LogoProfile b_same = b;
    b_same.id = a.id;
    ASSERT_TRUE(save_logo_profiles(ctx_, {a, b_same}).ok());
    LogoProfile changed = a;
    changed.opacity = 50;
    // The update changes the first match and leaves the second entry alone, while the delete below
    // removes both.
    ASSERT_TRUE(update_logo(ctx_, changed).ok());
    EXPECT_EQ(load_logo_profiles(ctx_).value(), (std::vector<LogoProfile>{changed, b_same}));
    // The first one's file goes with the delete; the second's, named by no profile now, with
    // the next read of the store.
    ASSERT_TRUE(delete_logo(ctx_, a.id).ok());
    EXPECT_FALSE(fs::exists(a.file_path));
    // This read is also what clears away the second image, so the check after it depends on the
    // order.
    EXPECT_TRUE(load_logo_profiles(ctx_)->empty());
    EXPECT_FALSE(fs::exists(b.file_path));
}

TEST_F(LogoStoreTest, AProfileListThatDoesNotParseReadsEmptyAndIsKeptAside) {
    const std::string good =
        R"({"id":"logo-1","name":"n","filePath":"/x.png","thumbnailDataUrl":"","position":"center","sizePercent":30,"opacity":100,"marginMm":10})";
    // A negative number, a fraction and an unknown position: each is valid JSON that the record
    // does not accept.
    for (std::string bad : {std::string(R"("sizePercent":-1)"), std::string(R"("sizePercent":2.5)"),
                            std::string(R"("position":"middle")")}) {
        std::string element = good;
        // Cuts out the quoted key, finds it in the good entry and replaces everything up to the
        // next comma. "sizePercent":30 becomes "sizePercent":-1, for example. This works because
        // neither field is the last one and their values hold no comma.
        const std::string key = bad.substr(0, bad.find(':'));
        const size_t at = element.find(key);
        element.replace(at, element.find(',', at) - at, bad);
        // The good entry in front does not help: the list is read whole or not at all.
        write_profiles("[" + good + "," + element + "]");
        EXPECT_EQ(call("list_logos", {}), "ok:[]") << bad;
    }
    // The control: the unchanged entry does parse, though /x.png is not in the store.
    write_profiles("[" + good + "]");
    EXPECT_EQ(load_logo_profiles(ctx_)->size(), 1u);
    write_profiles("[" + good.substr(0, good.find(",\"marginMm\"")) + "}]");
    LogoProfile p;
    p.id = "logo-1";
    // The id is in the text, but a list that does not parse counts as empty, so the update finds
    // nothing.
    EXPECT_EQ(update_logo(ctx_, p).error(), "Logo profile not found");
    // The import has to write a new list, so the unreadable one is moved to profiles.json.bad
    // first and its text is not lost. The new list holds just the new profile.
    ASSERT_TRUE(import_logo(ctx_, png("a.png", 8, 8).string(), "a").ok());
    EXPECT_TRUE(fs::exists(logos() / "profiles.json.bad"));
    EXPECT_EQ(load_logo_profiles(ctx_)->size(), 1u);
}

TEST_F(LogoStoreTest, AProfileListThatIsNotTextIsAReadFailureAndStays) {
    // The byte 0xff cannot occur in UTF-8. Unlike text that does not parse, this is an error for
    // reads, imports and deletes alike, and the file is neither replaced nor set aside.
    const std::string not_text = "[\xff]";
    write_profiles(not_text);
    const std::string failure = "Read failed: stream did not contain valid UTF-8";
    EXPECT_EQ(call("list_logos", {}), "error:" + failure);
    EXPECT_EQ(import_logo(ctx_, png("a.png", 8, 8).string(), "a").error(), failure);
    EXPECT_EQ(call("delete_logo", {{"logoId", "logo-1"}}), "error:" + failure);
    EXPECT_EQ(tvq::read_file(profiles_json()).value(), not_text);
    EXPECT_FALSE(fs::exists(logos() / "profiles.json.bad"));
}

TEST_F(LogoStoreTest, TheProfileArgumentIsReadByTheRecordRules) {
    auto a = import_logo(ctx_, png("a.png", 20, 20).string(), "a").value();
    nlohmann::json sent = nlohmann::json::parse(serialize_logo_profile(a));
    sent["marginMm"] = 7;  // any JSON number
    sent["extra"] = true;  // unknown keys are ignored
    sent["position"] = "topCenter";
    EXPECT_EQ(call("update_logo", {{"profile", sent}}), "ok:null");
    const LogoProfile stored = load_logo_profiles(ctx_).value().at(0);
    // The integer 7 is stored as a double and written back as 7.0.
    EXPECT_EQ(stored.margin_mm, 7.0);
    EXPECT_EQ(stored.position, LogoPosition::TopCenter);
    EXPECT_NE(serialize_logo_profile(stored).find("\"position\":\"topCenter\",\"sizePercent\":30,"
                                                  "\"opacity\":100,\"marginMm\":7.0}"),
              std::string::npos);

    // An unknown name is refused with the list of accepted ones, so adding a position changes this
    // text.
    sent["position"] = "middle";
    EXPECT_EQ(call("update_logo", {{"profile", sent}}),
              "error:invalid args `profile` for command `update_logo`: unknown variant `middle`, "
              "expected one of `center`, `topLeft`, `topRight`, `bottomLeft`, `bottomRight`, "
              "`topCenter`, `bottomCenter`");
    sent["position"] = "center";
    // 4294967296 is 2^32, one more than a 32-bit unsigned field can hold. It must be refused, not
    // wrapped around to 0.
    sent["opacity"] = 4294967296;
    EXPECT_EQ(call("update_logo", {{"profile", sent}}).rfind("error:invalid args `profile`", 0),
              0u);
}

TEST_F(LogoStoreTest, UploadRunsOnAWorkerAndChecksItsArguments) {
    const auto source = png("up.png", 30, 10);
    const std::string ok = call("upload_logo", {{"sourcePath", source.string()}, {"name", "Up"}});
    ASSERT_EQ(ok.rfind("ok:{\"id\":\"logo-", 0), 0u) << ok;
    EXPECT_NE(ok.find("\"name\":\"Up\""), std::string::npos);
    EXPECT_NE(
        ok.find("\"position\":\"center\",\"sizePercent\":30,\"opacity\":100,\"marginMm\":10.0}"),
        std::string::npos);
    // Without a name the command answers with an error instead of importing under an empty one,
    // although import_logo() itself accepts "".
    EXPECT_EQ(call("upload_logo", {{"sourcePath", source.string()}}),
              "error:invalid args `name` for command `upload_logo`: command upload_logo missing "
              "required key name");
}

TEST_F(LogoStoreTest, AProfileCannotBePointedAtAnImageOutsideTheStore) {
    auto a = import_logo(ctx_, png("a.png", 20, 20).string(), "a").value();
    const auto outside = files_ / "elsewhere.png";
    ASSERT_TRUE(testing::write_bytes(outside, std::string("the user's")));
    // Besides a plain outside path these are a relative one, an empty one, one that begins with
    // the logos folder but leaves it through "..", and the list file, which lies in the folder but
    // is no logo image. Comparing only the start of the path would let the last two through.
    for (const std::string& path :
         {outside.string(), std::string("relative.png"), std::string(""),
          (logos() / ".." / "elsewhere.png").string(), (logos() / "profiles.json").string()}) {
        SCOPED_TRACE(path);
        LogoProfile moved = a;
        moved.file_path = path;
        EXPECT_EQ(update_logo(ctx_, moved).error(), "Logo image must lie in the logos folder");
    }
    // A refused update must change neither the list nor the files.
    EXPECT_EQ(load_logo_profiles(ctx_).value(), std::vector<LogoProfile>{a});
    EXPECT_TRUE(fs::exists(a.file_path));
    EXPECT_EQ(tvq::read_file(outside).value(), "the user's");
}

TEST_F(LogoStoreTest, ImagesNoProfileNamesGoWhenTheStoreIsRead) {
    auto a = import_logo(ctx_, png("a.png", 20, 20).string(), "a").value();
    // What an import killed between putting its image in place and saving its profile leaves,
    // beside files that are not the store's images.
    const auto orphan = logos() / "logo-0b3c1e56-7e8f-4a2b-9c0d-1e2f3a4b5c6d.png";
    ASSERT_TRUE(testing::write_bytes(orphan, std::string("orphan")));
    ASSERT_TRUE(testing::write_bytes(logos() / "notes.txt", std::string("the user's")));
    // Starts like an image of the store but is a folder, so it has to stay.
    fs::create_directory(logos() / "logo-folder");
    // Listing is what triggers the clean-up, so the checks on the files come after it.
    EXPECT_EQ(call("list_logos", {}), "ok:[" + serialize_logo_profile(a) + "]");
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists(a.file_path));
    EXPECT_TRUE(fs::exists(logos() / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(logos() / "logo-folder"));

    // A list that does not parse names nothing for sure: every image stays.
    ASSERT_TRUE(testing::write_bytes(orphan, std::string("orphan")));
    // Cut off in the middle, so the text is not even JSON. Removing images now would destroy the
    // logo of a, whose profile has just been overwritten.
    write_profiles("[{\"id\":");
    EXPECT_EQ(call("list_logos", {}), "ok:[]");
    EXPECT_TRUE(fs::exists(orphan));
    EXPECT_TRUE(fs::exists(a.file_path));
}

// Imports in a child process killed at random moments: afterwards every image in the folder
// has its profile and every profile its image.
TEST_F(LogoStoreTest, AnImportKilledAtAnyMomentLeavesNoImageWithoutItsProfile) {
    const auto source = png("big.png", 600, 600);
    // The fixed seed gives the same series of delays in each test run, though the moment a kill
    // hits still depends on the machine.
    std::mt19937 rng(20270105);
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child never leaves this loop, so it cannot run the rest of the test or the
            // destructors that delete the temporary folders its parent still uses.
            for (;;) (void)import_logo(ctx_, source.string(), "k");
        }
        // Waits between 2000 and 31999 microseconds, so the kills fall at varied points of the
        // imports.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 30000));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so two importing children never overlap and the last one
        // has stopped before the store is read.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    }
    // This read also removes an image whose import was killed before its profile was saved, so the
    // comparison below holds for the store after a read.
    auto profiles = load_logo_profiles(ctx_);
    ASSERT_TRUE(profiles.ok()) << profiles.error();
    // Without one finished import, the comparison would match two empty lists and prove nothing.
    EXPECT_FALSE(profiles->empty());
    std::vector<std::string> named;
    for (const LogoProfile& p : *profiles) {
        EXPECT_TRUE(fs::exists(p.file_path)) << p.file_path;
        named.push_back(fs::path(p.file_path).filename());
    }
    std::sort(named.begin(), named.end());
    std::vector<std::string> images;
    for (const std::string& name : testing::names_in(logos())) {
        // Only the list and its lock file are left out, so a temporary file from a killed write
        // would appear among the images and fail the comparison.
        if (name != "profiles.json" && name != ".profiles.json.lock") images.push_back(name);
    }
    EXPECT_EQ(images, named);
}

}  // namespace
}  // namespace tvq
