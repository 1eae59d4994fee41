/*
 * Runs number formatting under a German locale and expects decimal points in PDF content and
 * timing lines. The fixture switches the C locale and, where possible, the C++ one, and puts them
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "codecs/pdf_save.h"
#include "commands/export/export_timing.h"
#include "support/test_images.h"

namespace tvq {
namespace {

// The desktop runs under the user's locale; a German one writes decimal commas through
// printf and iostreams. Machine text must not change with it.
class GermanLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        // Copied into a string before the switch, since a later setlocale call may overwrite the
        // text it returned.
        previous_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::exception&) {
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 1.5);
        ASSERT_STREQ(buf, "1,5") << "the locale is not in effect";
    }
    void TearDown() override {
        // Comes before setlocale: setting the global C++ locale to classic also resets the C
        // locale to "C", which would undo the restored one.
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, previous_.c_str());
    }
    std::string previous_;
};

TEST_F(GermanLocale, PdfNumbersKeepTheirDecimalPoint) {
    auto doc =
        pdf_save_buffer(testing::gradient_image(8, 8), pdf_page_size(600, 400, 25, 25, false));
    ASSERT_TRUE(doc.ok());
    // The page is 700 x 500 mm, the face plus 50 mm on each side: 700 x 72 / 25.4 = 1984.25
    // points.
    EXPECT_NE(doc->find("/MediaBox [0 0 1984.25 1417.32]"), std::string::npos);
    EXPECT_NE(doc->find("q\n1984.25 0 0 1417.32 0 0 cm\n"), std::string::npos);
}

TEST_F(GermanLocale, TimingLinesKeepTheirDecimalPoint) {
    ExportTiming timing = start_export_timing("export_impl", "photo.jpg", true);
    // Times are in microseconds: 1500 prints as 1.5ms.
    timing.phases = {{"icc", 1500}, {"encode", 12'345'600}};
    EXPECT_EQ(export_timing_line(timing, 1'234'567),
              "[tvq-timing] export_impl (photo.jpg) total=1234.6ms icc=1.5ms encode=12345.6ms\n");
}

}  // namespace
}  // namespace tvq
