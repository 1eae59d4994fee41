// Random and mutated documents through every text reader: no crash, no hang, every failure
// carries its position, and where the parser of command arguments accepts the same text the
// two readers agree.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/canvas_config.h"
#include "records/edge_label_config.h"
#include "records/export_config.h"
#include "records/marker_config.h"
#include "records/multi_panel.h"

namespace tvq {
namespace {

// The two readers of one record type behind a common signature, so that different types, from
// CanvasConfig to plain nlohmann::json, fit in one list. `name` serves only to label a failed
// check.
struct ReaderPair {
    const char* name;
    std::function<std::string(std::string_view)> text;
    std::function<std::string(const nlohmann::json&)> value;
};

// Both lambdas put their result through the same `show`, which gives "ok " plus the compact text
// or "error: " plus the message. The test tells the cases apart by these prefixes and compares
// successes as strings. `show` is captured by copy because the lambdas outlive this call.
template <typename T>
ReaderPair pair_for(const char* name) {
    auto show = [](const Result<T>& r) {
        return r ? "ok " + json::to_compact(r.value()) : "error: " + r.error();
    };
    return {name, [show](std::string_view t) { return show(json::from_text<T>(t)); },
            [show](const nlohmann::json& v) { return show(json::from_value<T>(v)); }};
}

// Each seed goes to all the readers, not just to the one whose record it resembles, so refusals of
// foreign documents are exercised too.
const char* const kSeeds[] = {
    R"({"widthMm": 600, "heightMm": 400, "frameDepthMm": 25, "overlapMm": 3,
        "backMarginMm": 25, "wrapMethod": {"type": "solidColor", "color": "#fff"},
        "outputDpi": 300})",
    R"([600, 400.5, 25e0, 3, -25, ["solidColor", "#000"], 300])",
    R"({"showCutLines": true, "showFoldLines": false, "showStapleMarks": true,
        "stapleSpacingMm": 50, "lineColor": [91, 156, 245], "lineWidth": 0.2,
        "showImageBorder": false})",
    R"({"enabled": false, "fields": ["fileName", {"date": null}, "format"],
        "position": "bottom", "alignment": "left",
        "fontColor": {"color": [1, 2, 3], "type": "custom"}, "customText": "\u00e4\n",
        "photographerName": ""})",
    R"({"panels": [{"index": 0, "widthMm": 300, "heightMm": 400}, [1, 2, 3]],
        "layout": {"type": "grid", "columns": 2}, "gapMm": 5})",
    R"({"rects": [{"index": 0, "x": 0.5, "y": 1, "width": 2, "height": 3}],
        "groupX": 0, "groupY": 0, "groupWidth": 10, "groupHeight": 5})",
    R"({"format": {"pdf": null}, "jpegQuality": 90, "includeMarkers": true})",
    R"([true, null, ["a", "b"], false])",
    R"({"type": "grid", "columns": 4, "x": [[[{}]]]})",
};

// Applies one to four edits in sequence, each on the result of the one before. The generator is
// shared by reference, so the outcome depends on how many numbers were drawn earlier.
std::string mutate(std::string s, std::mt19937& rng) {
    static const std::string alphabet = "{}[]\":,0123456789.eE+-truefalsn \\u\n\t\x01\xc3\xa4\xff";
    std::uniform_int_distribution<int> op(0, 5);
    int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        // `pos` may equal the size, which lets an insertion append. Replacing and erasing need an
        // existing byte and therefore check `pos < s.size()` first.
        size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (op(rng)) {
            case 0:  // replace a byte
                if (!s.empty() && pos < s.size()) s[pos] = alphabet[rng() % alphabet.size()];
                break;
            case 1:  // insert a byte
                s.insert(pos, 1, alphabet[rng() % alphabet.size()]);
                break;
            case 2:  // delete a range
                // Asks for 1 to 8 bytes; `erase` stops at the end of the string if fewer are left.
                if (pos < s.size()) s.erase(pos, 1 + rng() % 8);
                break;
            case 3: {  // repeat a piece elsewhere (duplicates, deep nesting)
                if (s.empty()) break;
                // The empty check above keeps this from being a remainder by zero. The piece is
                // copied out before the insertion, so it may overlap `pos`.
                size_t from = rng() % s.size();
                std::string piece = s.substr(from, 1 + rng() % 24);
                s.insert(pos, piece);
                break;
            }
            case 4:  // cut the end
                // `pos` is at most the size, so this only shortens: 0 empties the string and the
                // full size leaves it as it is.
                s.resize(pos);
                break;
            default:  // a random byte anywhere
                s.insert(pos, 1, char(rng() % 256));
        }
    }
    return s;
}

// Asked only when the value reader succeeded and the text reader did not. A parsed nlohmann object
// holds one value per key, and an integer -0 has lost its sign, so the value reader cannot notice
// either. The search is for a substring because the message goes on with a position.
bool allowed_text_only_failure(const std::string& text_error) {
    // Text refuses repeated keys and deep nesting in skipped values, and reads -0 as a float.
    for (const char* m : {"duplicate field", "recursion limit exceeded", "floating point `-0.0`"})
        if (text_error.find(m) != std::string::npos) return true;
    return false;
}

TEST(JsonTextRandom, ReadersNeverCrashAndAgreeWithTheValueReaders) {
    const std::vector<ReaderPair> readers = {
        pair_for<CanvasConfig>("CanvasConfig"),
        pair_for<MarkerConfig>("MarkerConfig"),
        pair_for<EdgeLabelConfig>("EdgeLabelConfig"),
        pair_for<std::optional<MultiPanelConfig>>("MultiPanelConfig"),
        pair_for<std::optional<PanelArrangement>>("PanelArrangement"),
        pair_for<ExportConfig>("ExportConfig"),
        pair_for<BacksideConfig>("BacksideConfig"),
        pair_for<WrapMethod>("WrapMethod"),
        pair_for<PanelLayout>("PanelLayout"),
        pair_for<nlohmann::json>("any"),
    };
    // A constant seed makes a failure repeatable with the same standard library; the sequence of
    // mt19937 is standardised, the mapping of uniform_int_distribution is not.
    std::mt19937 rng(20260107);
    std::vector<std::string> inputs;
    for (const char* seed : kSeeds) {
        inputs.emplace_back(seed);
        for (int i = 0; i < 2000; ++i) inputs.push_back(mutate(seed, rng));
    }
    for (int i = 0; i < 300; ++i) {
        // The length is 0 to 63, so empty input can occur as well.
        std::string noise(rng() % 64, '\0');
        for (char& c : noise) c = char(rng() % 256);
        inputs.push_back(noise);
    }
    // Balanced brackets are well-formed JSON, so this one also reaches the value readers as a
    // deeply nested value. The run of opening braces after it does not parse.
    inputs.push_back(std::string(5000, '[') + std::string(5000, ']'));
    inputs.push_back(std::string(5000, '{'));

    size_t agreed = 0;
    for (const std::string& input : inputs) {
        nlohmann::json parsed;
        bool parses = true;
        try {
            // Malformed input is not skipped: the text readers still get it and must report a
            // position, only the comparison falls away.
            parsed = nlohmann::json::parse(input);
        } catch (const nlohmann::json::exception&) {
            parses = false;
        }
        // The argument parser skips a byte order mark; the text reader does not.
        if (input.rfind("\xEF\xBB\xBF", 0) == 0) parses = false;
        for (const auto& r : readers) {
            const std::string text = r.text(input);
            if (text.rfind("error: ", 0) == 0) {
                EXPECT_NE(text.find(" at line "), std::string::npos) << r.name << ": " << input;
            }
            if (!parses) continue;
            const std::string value = r.value(parsed);
            // The check is one-sided. A text success must be matched by the same value, a value
            // success may be missed by the text reader for the listed reasons, and when both fail
            // their messages are not compared.
            if (text.rfind("ok ", 0) == 0) {
                EXPECT_EQ(value, text) << r.name << ": " << input;
                ++agreed;
            } else if (value.rfind("ok ", 0) == 0) {
                EXPECT_TRUE(allowed_text_only_failure(text)) << r.name << ": " << input << "\n"
                                                             << text;
            }
        }
    }
    EXPECT_GT(agreed, 1000u);  // the mutations must leave many readable documents
}

}  // namespace
}  // namespace tvq
