/*
 * Checks how calibration profiles are listed, saved, deleted and picked as the active one, through
 * commands with JSON arguments and through direct calls. The factors live in the profiles file and
 * the active id in the settings, so a test of the active calibration plants both, with put and
 * activate. Results are compared as reply text, as loaded records and as the exact bytes on disk.
 * Reading forgives: a malformed list counts as empty, and the failures tried here give neutral
 * factors. Saving is strict, and a refused call leaves the file as it was.
 */
#include "records/calibration_profile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <regex>
#include <thread>

#include "records/settings.h"
#include "support/fake_context.h"
#include "support/run_command.h"
#include "utils/atomic_file.h"
#include "utils/ids.h"

namespace tvq {
namespace {

namespace fs = std::filesystem;
using testing::run_command;

class CalibrationProfiles : public ::testing::Test {
  protected:
    fs::path file() const {
        return ctx.root() / "data" / "com.tolvance.desktop" / "calibration_profiles.json";
    }
    // Writes past the tested code, so a test can plant bytes that the code would never store. The
    // stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the next call.
    void put(std::string_view bytes) {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << bytes;
    }
    std::string on_disk() const { return read_file(file()).value(); }
    // Replaces the whole settings file with the defaults plus this id; nullopt stands for no
    // active profile.
    void activate(std::optional<std::string> id) {
        AppSettings s = default_settings();
        s.active_calibration_profile_id = std::move(id);
        ASSERT_TRUE(save_settings(ctx, s).ok());
    }

    testing::FakeContext ctx;
};

// Factors of 1.0 leave a length as it is. This is the expected result wherever no profile can be
// applied.
const CalibrationFactors kNone{1.0, 1.0, std::nullopt};

TEST_F(CalibrationProfiles, NoFileListsEmptyAndDeleteWritesAnEmptyList) {
    EXPECT_EQ(run_command(ctx, "list_calibration_profiles"), "ok:[]");
    EXPECT_FALSE(fs::exists(file()));
    // An unknown id is no error, and the list is written even though there was no file before.
    // Listing, in contrast, creates nothing.
    EXPECT_EQ(run_command(ctx, "delete_calibration_profile", R"({"id":"x"})"), "ok:null");
    EXPECT_EQ(on_disk(), "[]");
}

TEST_F(CalibrationProfiles, SaveGivesIdAndDateThenReplacesInPlace) {
    auto first = run_command(ctx, "save_calibration_profile",
                             R"({"profile":{"id":"","name":"Leinwand matt","factorLength":1.012,)"
                             R"("factorWidth":0.995}})");
    // An empty id asks for a generated one: cal- and a version 4 UUID, marked by the fixed 4 and
    // by one of 8, 9, a or b. Group 1 is the id and group 2 the date. The raw strings need the
    // delimiter re because the pattern itself contains a closing parenthesis followed by a quote.
    const std::regex stored(
        R"re(ok:\{"id":"(cal-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})",)re"
        R"re("name":"Leinwand matt","factorLength":1.012,"factorWidth":0.995,"testWidthMm":0,)re"
        R"re("testLengthMm":0,"defaultOrientation":null,"notes":"","createdAt":"([0-9-]+)"\})re");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first, m, stored)) << first;
    const std::string id = m[1];
    EXPECT_EQ(m[2], local_date_text());

    ASSERT_EQ(run_command(ctx, "save_calibration_profile",
                          R"({"profile":{"id":"other","name":"B","factorLength":1,)"
                          R"("factorWidth":1,"createdAt":"2020-02-02"}})"),
              R"(ok:{"id":"other","name":"B","factorLength":1.0,"factorWidth":1.0,)"
              R"("testWidthMm":0,"testLengthMm":0,"defaultOrientation":null,"notes":"",)"
              R"("createdAt":"2020-02-02"})");
    // The id is already stored, so this save must overwrite entry 0 where it stands: the list
    // stays at two entries and B stays second.
    ASSERT_TRUE(run_command(ctx, "save_calibration_profile",
                            R"({"profile":{"id":")" + id +
                                R"(","name":"Renamed","factorLength":1.02,"factorWidth":1}})")
                    .starts_with("ok:"));
    auto profiles = load_calibration_profiles(ctx);
    ASSERT_TRUE(profiles.ok());
    ASSERT_EQ(profiles->size(), 2u);
    EXPECT_EQ((*profiles)[0].id, id);
    EXPECT_EQ((*profiles)[0].name, "Renamed");
    EXPECT_EQ((*profiles)[1].created_at, "2020-02-02");
}

TEST_F(CalibrationProfiles, FileIsPrettyWithOnlyPresentRollWidth) {
    CalibrationProfile a{"a",  "A", 1.01,        0.99, 500, 700, PrintOrientation::Crosswise,
                         1100, "n", "2024-01-31"};
    CalibrationProfile b{"b", "B", 1.0, 1.0, 0, 0, std::nullopt, std::nullopt, "", "2024-02-01"};
    ASSERT_TRUE(save_calibration_profiles(ctx, {a, b}).ok());
    // The exact text fixes the key order, the indent of two spaces and the missing final newline.
    // An absent orientation is written as null, but an absent roll width leaves its key out.
    EXPECT_EQ(on_disk(),
              "[\n"
              "  {\n"
              "    \"id\": \"a\",\n"
              "    \"name\": \"A\",\n"
              "    \"factorLength\": 1.01,\n"
              "    \"factorWidth\": 0.99,\n"
              "    \"testWidthMm\": 500,\n"
              "    \"testLengthMm\": 700,\n"
              "    \"defaultOrientation\": \"crosswise\",\n"
              "    \"rollWidthMm\": 1100,\n"
              "    \"notes\": \"n\",\n"
              "    \"createdAt\": \"2024-01-31\"\n"
              "  },\n"
              "  {\n"
              "    \"id\": \"b\",\n"
              "    \"name\": \"B\",\n"
              "    \"factorLength\": 1.0,\n"
              "    \"factorWidth\": 1.0,\n"
              "    \"testWidthMm\": 0,\n"
              "    \"testLengthMm\": 0,\n"
              "    \"defaultOrientation\": null,\n"
              "    \"notes\": \"\",\n"
              "    \"createdAt\": \"2024-02-01\"\n"
              "  }\n"
              "]");
    EXPECT_EQ(load_calibration_profiles(ctx).value(), (std::vector<CalibrationProfile>{a, b}));
}

TEST_F(CalibrationProfiles, OlderKeysReadAsTheirFieldsAndAreNeverWritten) {
    put(R"([{"id":"old","name":"Old","factorY":1.5,"factorX":0.5,"testHeightMm":300,)"
        R"("rollWidth":914}])");
    auto profiles = load_calibration_profiles(ctx);
    ASSERT_EQ(profiles->size(), 1u);
    const auto& p = profiles->front();
    EXPECT_EQ(p.factor_length, 1.5);
    EXPECT_EQ(p.factor_width, 0.5);
    EXPECT_EQ(p.test_length_mm, 300u);
    EXPECT_EQ(p.roll_width_mm, std::optional<uint32_t>(914));

    // A delete that matches nothing still rewrites the list, which is a simple way to see the old
    // entry stored under the current keys.
    ASSERT_EQ(run_command(ctx, "delete_calibration_profile", R"({"id":"none"})"), "ok:null");
    const std::string text = on_disk();
    // rollWidth is searched with its quotes because the bare word is also the start of
    // rollWidthMm.
    for (const char* older : {"factorY", "factorX", "testHeightMm", "\"rollWidth\""}) {
        EXPECT_EQ(text.find(older), std::string::npos) << older;
    }
    EXPECT_NE(text.find("\"rollWidthMm\": 914"), std::string::npos);

    // Both names of one field are one field given twice, from a file or an argument.
    EXPECT_EQ(json::from_value<CalibrationProfile>(
                  nlohmann::json::parse(R"({"id":"x","name":"x","factorLength":1,)"
                                        R"("factorY":1,"factorWidth":1})"))
                  .error(),
              "duplicate field `factorLength`");
    // The error names the current key although the repeat came under the older one. Reading from
    // text also reports line and column, which the already parsed value above cannot give.
    auto text_error = json::from_text<CalibrationProfile>(
        R"({"id":"x","name":"x","factorWidth":1,"factorX":2,"factorLength":1})");
    ASSERT_FALSE(text_error.ok());
    EXPECT_TRUE(text_error.error().starts_with("duplicate field `factorWidth` at line 1 column"))
        << text_error.error();
}

TEST_F(CalibrationProfiles, AnyBadElementMakesTheWholeListEmptyAndIsKeptAside) {
    // In order: a second element without factorWidth, an object in place of the list, a second
    // document after the first, empty text, a negative number for an unsigned field, null for a
    // text field, and a byte that is not valid UTF-8. The first case matters most, since its first
    // element is fine and must still be dropped.
    const std::string cases[] = {
        R"([{"id":"a","name":"A","factorLength":1.1,"factorWidth":1},)"
        R"({"id":"b","name":"B","factorLength":1.1}])",
        R"({"id":"a"})",
        R"([] [])",
        "",
        R"([{"id":"a","name":"A","factorLength":1.1,"factorWidth":1,"testWidthMm":-1}])",
        R"([{"id":"a","name":"A","factorLength":1.1,"factorWidth":1,"notes":null}])",
        "[{\"id\":\"caf\xE9\",\"name\":\"A\",\"factorLength\":1.1,\"factorWidth\":1}]",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        put(text);
        EXPECT_EQ(run_command(ctx, "list_calibration_profiles"), "ok:[]");
    }
    // Profile a is complete in cases[0] and has a factor of 1.1, so neutral factors prove that
    // nothing is salvaged from a partly bad list.
    activate("a");
    put(cases[0]);
    EXPECT_EQ(active_calibration(ctx), kNone);
    // The delete replaces the malformed file with an empty list, so the old bytes must be found
    // under the name with .bad added, or the user's data would be lost.
    ASSERT_EQ(run_command(ctx, "delete_calibration_profile", R"({"id":"zzz"})"), "ok:null");
    EXPECT_EQ(on_disk(), "[]");
    EXPECT_EQ(read_file(file().string() + ".bad").value(), cases[0]);
}

TEST_F(CalibrationProfiles, FactorsThatAreNoScaleAreRefusedAndNothingIsStored) {
    put(R"([{"id":"a","name":"A","factorLength":1.01,"factorWidth":1}])");
    const std::string before = on_disk();
    // The messages for infinity and NaN stop before the printed value, which is why they are
    // searched for as a part of the error and not compared whole.
    const struct {
        double length, width;
        const char* message;
    } cases[] = {
        {0, 1, "factorLength must be a finite number above 0, not 0"},
        {-1, 1, "factorLength must be a finite number above 0, not -1"},
        {1, 0, "factorWidth must be a finite number above 0, not 0"},
        {1, -0.5, "factorWidth must be a finite number above 0, not -0.5"},
        {std::numeric_limits<double>::infinity(), 1, "factorLength must be a finite number"},
        {1, std::numeric_limits<double>::quiet_NaN(), "factorWidth must be a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CalibrationProfile profile;
        // This id is already stored, so a save that wrongly passed would replace the entry and
        // change the file.
        profile.id = "a";
        profile.name = "A";
        profile.factor_length = c.length;
        profile.factor_width = c.width;
        const auto saved = save_calibration_profile(ctx, profile);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().rfind("Invalid calibration factor: ", 0), 0u) << saved.error();
        EXPECT_NE(saved.error().find(c.message), std::string::npos) << saved.error();
        EXPECT_EQ(on_disk(), before);
    }
    // Through the command as the page sends it.
    EXPECT_EQ(run_command(ctx, "save_calibration_profile",
                          R"({"profile":{"id":"","name":"B","factorLength":0,"factorWidth":1}})")
                  .rfind("error:Invalid calibration factor: ", 0),
              0u);
    EXPECT_EQ(on_disk(), before);
    // The smallest positive factors are still a scale.
    CalibrationProfile tiny;
    tiny.name = "tiny";
    tiny.factor_length = 1e-3;
    tiny.factor_width = 0.5;
    EXPECT_TRUE(save_calibration_profile(ctx, tiny).ok());
}

TEST_F(CalibrationProfiles, OrientationIsSetClearedAndRefusedForUnknownIds) {
    put(R"([{"id":"a","name":"A","factorLength":1,"factorWidth":1},)"
        R"({"id":"a","name":"Second","factorLength":2,"factorWidth":2}])");
    EXPECT_EQ(run_command(ctx, "set_calibration_profile_orientation",
                          R"({"id":"a","orientation":"crosswise"})"),
              R"(ok:{"id":"a","name":"A","factorLength":1.0,"factorWidth":1.0,"testWidthMm":0,)"
              R"("testLengthMm":0,"defaultOrientation":"crosswise","notes":"","createdAt":""})");
    EXPECT_EQ(load_calibration_profiles(ctx).value()[1].default_orientation, std::nullopt)
        << "only the first profile with the id changes";
    // A variant may also come as an object with the variant's name as key and null as value.
    // Below, null and a missing key both clear the orientation.
    EXPECT_NE(run_command(ctx, "set_calibration_profile_orientation",
                          R"({"id":"a","orientation":{"lengthwise":null}})")
                  .find(R"("defaultOrientation":"lengthwise")"),
              std::string::npos);
    EXPECT_TRUE(
        run_command(ctx, "set_calibration_profile_orientation", R"({"id":"a","orientation":null})")
            .find(R"("defaultOrientation":null)") != std::string::npos);
    EXPECT_TRUE(run_command(ctx, "set_calibration_profile_orientation", R"({"id":"a"})")
                    .find(R"("defaultOrientation":null)") != std::string::npos);

    const std::string before = on_disk();
    EXPECT_EQ(run_command(ctx, "set_calibration_profile_orientation",
                          R"({"id":"missing","orientation":"crosswise"})"),
              "error:Profile 'missing' not found");
    EXPECT_EQ(on_disk(), before);
    EXPECT_EQ(run_command(ctx, "set_calibration_profile_orientation",
                          R"({"id":"a","orientation":"diagonal"})"),
              "error:invalid args `orientation` for command `set_calibration_profile_orientation`:"
              " unknown variant `diagonal`, expected `lengthwise` or `crosswise`");
    EXPECT_EQ(on_disk(), before);

    // Unlike setting the orientation, which stops at the first match, a delete takes out both
    // entries named a.
    EXPECT_EQ(run_command(ctx, "delete_calibration_profile", R"({"id":"a"})"), "ok:null");
    EXPECT_EQ(on_disk(), "[]") << "every profile with the id is removed";
}

TEST_F(CalibrationProfiles, ActiveCalibrationTakesTheFirstMatchingProfile) {
    put(R"([{"id":"m","name":"M","factorLength":1.02,"factorWidth":0.97,)"
        R"("defaultOrientation":"crosswise"},)"
        R"({"id":"m","name":"M2","factorLength":9,"factorWidth":9},)"
        R"({"id":"n","name":"N","factorLength":-2,"factorWidth":0}])");
    activate("m");
    EXPECT_EQ(active_calibration(ctx),
              (CalibrationFactors{1.02, 0.97, PrintOrientation::Crosswise}));
    // The range check belongs to saving. Factors already in the file are handed on as they are,
    // even -2 and 0, so callers cannot count on positive values.
    activate("n");
    EXPECT_EQ(active_calibration(ctx), (CalibrationFactors{-2.0, 0.0, std::nullopt}))
        << "factors pass unchanged";
}

TEST_F(CalibrationProfiles, EveryFailureGivesNeutralFactors) {
    put(R"([{"id":"m","name":"M","factorLength":1.02,"factorWidth":0.97}])");
    const fs::path settings = file().parent_path() / "settings.json";

    EXPECT_EQ(active_calibration(ctx), kNone) << "no settings file";
    activate(std::nullopt);
    EXPECT_EQ(active_calibration(ctx), kNone) << "no active id";
    activate("");
    EXPECT_EQ(active_calibration(ctx), kNone) << "empty id";
    activate("other");
    EXPECT_EQ(active_calibration(ctx), kNone) << "unknown id";

    // The control case: with a matching id the factors do apply, so the neutral results that
    // follow come from the damage done after it.
    activate("m");
    ASSERT_NE(active_calibration(ctx), kNone);
    fs::remove(file());
    // A folder in the file's place makes the read itself fail. The list command reports that
    // error, while active_calibration hides it behind neutral factors.
    fs::create_directory(file());
    EXPECT_EQ(active_calibration(ctx), kNone) << "unreadable profiles";
    EXPECT_EQ(run_command(ctx, "list_calibration_profiles"),
              "error:Read failed: Is a directory (os error 21)");
    fs::remove(file());
    put(R"([{"id":"m","name":"M","factorLength":1.02,"factorWidth":0.97}])");

    std::ofstream(settings, std::ios::trunc) << "{ broken";
    EXPECT_EQ(active_calibration(ctx), kNone) << "unparsable settings";
    fs::remove(settings);
    fs::create_directory(settings);
    EXPECT_EQ(active_calibration(ctx), kNone) << "unreadable settings";

    // A plain file named data keeps the folder from being created. This needs a context of its
    // own, as the fixture's already has that folder.
    testing::FakeContext blocked;
    std::ofstream(blocked.root() / "data") << "not a folder";
    EXPECT_EQ(active_calibration(blocked), kNone) << "no data folder";
    EXPECT_EQ(run_command(blocked, "list_calibration_profiles"),
              "error:Failed to create dir: Not a directory (os error 20)");
}

TEST_F(CalibrationProfiles, TwoThreadsSavingAtOnceLoseNothing) {
    constexpr int kEach = 25;
    // A save has to read the list, add its entry and write the list back, so two saves that
    // overlap without a lock would lose one. The prefixes keep the ids apart; equal ids would
    // replace each other and spoil the count of 2 * 25 = 50.
    auto save = [this](const std::string& prefix) {
        for (int i = 0; i < kEach; ++i) {
            CalibrationProfile p;
            p.id = prefix + std::to_string(i);
            p.name = p.id;
            ASSERT_TRUE(save_calibration_profile(ctx, p).ok());
        }
    };
    std::thread a(save, "a"), b(save, "b");
    a.join();
    b.join();
    EXPECT_EQ(load_calibration_profiles(ctx).value().size(), 2u * kEach);
}

TEST_F(CalibrationProfiles, ArgumentsAreReadBeforeTheFileIsTouched) {
    // Both calls fail while their arguments are read. The file must not appear, although a delete
    // with a valid id would have created it.
    EXPECT_EQ(run_command(ctx, "save_calibration_profile", R"({"profile":{"id":"x"}})"),
              "error:invalid args `profile` for command `save_calibration_profile`: missing "
              "field `name`");
    EXPECT_EQ(run_command(ctx, "delete_calibration_profile", "{}"),
              "error:invalid args `id` for command `delete_calibration_profile`: command "
              "delete_calibration_profile missing required key id");
    EXPECT_FALSE(fs::exists(file()));
}

}  // namespace
}  // namespace tvq
