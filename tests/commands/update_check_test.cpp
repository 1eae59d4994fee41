/*
 * Runs the update check against a local HTTPS server that serves chosen manifests, and compares
 * the text of each answer with the expected one. The suite makes one certificate, which the server
 * presents and the client is told to trust, so the real TLS path is used without leaving the
 * machine. Manifests and expected answers are assembled as raw text, which allows broken JSON and
 * pins the order of the keys. Later tests cover malformed manifests, servers that stall or
 * redirect, and the command's registration. A body that arrives but cannot be used counts as a
 * parse error, a failed exchange as a network error.
 */
#include "commands/update_check.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "commands/dispatcher.h"
#include "support/fake_context.h"
#include "support/https_fixture.h"

namespace tvq {
namespace {

using namespace std::chrono_literals;
using testing::FixtureResponse;
using testing::HttpsFixture;
using testing::TestCertificate;

class UpdateCheckTest : public ::testing::Test {
  protected:
    // The certificate files are written into the temporary folder, so the folder has to exist
    // first and is removed last. Both are shared by the whole suite, which avoids making a
    // certificate for each test.
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir;
        cert_ = new TestCertificate(TestCertificate::make(dir_->path(), "site"));
    }
    static void TearDownTestSuite() {
        delete cert_;
        delete dir_;
    }

    // Serves `body` with `status` as /version.json and runs the check against it.
    static CommandAnswer check_against(const std::string& body, int status = 200) {
        // The handler refers to `body` and `status` by reference. That holds because the server is
        // a local object: it is gone before this function returns, while the caller's body is
        // still alive.
        HttpsFixture site(*cert_, [&](const std::string& path) {
            if (path != "/version.json") return testing::http_response(404, "not here");
            return testing::http_response(status, body);
        });
        return check_for_updates(options_for(site.base_url()));
    }

    static UpdateCheckOptions options_for(const std::string& base_url,
                                          std::chrono::milliseconds total = 3000ms) {
        // `base_url` carries no file name, since the check adds "/version.json" itself. A base
        // ending in "/silent" is therefore requested as "/silent/version.json", which is how the
        // tests choose a behaviour of the server.
        UpdateCheckOptions o;
        o.base_url = base_url;
        o.ca_file = cert_->cert.string();
        o.connect_timeout = 1000ms;
        o.total_timeout = total;
        return o;
    }

    // A success is returned bare, without the "ok:" that dispatched commands put in front, so it
    // can be compared directly with the text from `info`.
    static std::string answer_text(const CommandAnswer& a) {
        return a.ok() ? a.value() : "error:" + a.error();
    }

    static testing::TempDir* dir_;
    static TestCertificate* cert_;
};

testing::TempDir* UpdateCheckTest::dir_ = nullptr;
TestCertificate* UpdateCheckTest::cert_ = nullptr;

// A fragment of an object and not JSON on its own; `manifest` supplies the braces. Its address and
// size must match the default tail of `info`.
const char* kLinux =
    R"("platforms":{"linux-x86_64":{"url":"https://dl.example/t.tar.gz","size":12345}})";

// `build` is inserted as it stands, without quotes, so a case can pass "-1" where a number
// belongs. `rest` has to begin with its own comma. With "26.0.8" and "1" the text starts
// {"version":"26.0.8","build":1, and goes on with the platforms.
std::string manifest(const std::string& version, const std::string& build,
                     const std::string& rest = "") {
    return R"({"version":")" + version + R"(","build":)" + build + "," + kLinux + rest + "}";
}

// The answer is compared character by character, so the order of the keys matters. The running
// version 26.0.7 and build 559 are fixed here and must follow the application's own when that
// changes. The download fields are filled in even when no update is available.
std::string info(bool available, const std::string& version, const std::string& build,
                 const std::string& tail =
                     R"("downloadUrl":"https://dl.example/t.tar.gz","releaseNotes":null,)"
                     R"("releaseDate":"","fileSize":12345})") {
    return std::string(R"({"updateAvailable":)") + (available ? "true" : "false") +
           R"(,"latestVersion":")" + version + R"(","latestBuild":)" + build +
           R"(,"currentVersion":"26.0.7","currentBuild":559,)" + tail;
}

TEST_F(UpdateCheckTest, DecidesFromTheServedManifest) {
    struct Case {
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {manifest("26.0.8", "1"), info(true, "26.0.8", "1")},
        {manifest("26.0.7", "559"), info(false, "26.0.7", "559")},
        {manifest("26.0.7", "560"), info(true, "26.0.7", "560")},
        {manifest("26.0.7.1", "9999"), info(false, "26.0.7.1", "9999")},
        {manifest("026.0.7", "9999"), info(false, "026.0.7", "9999")},
        {manifest("26.1", "0"), info(true, "26.1", "0")},
        {manifest("release-27.0.0", "9999"), info(false, "release-27.0.0", "9999")},
        {manifest("26..8", "0"), info(true, "26..8", "0")},
        // Notes, date and the other platform fields; notes_de takes no part.
        {manifest("27.0.0", "600",
                  R"x(,"date":"2027-01-02","notes":"Neu","notes_de":"Neu (de)","extra":[1])x"),
         info(true, "27.0.0", "600",
              R"("downloadUrl":"https://dl.example/t.tar.gz","releaseNotes":"Neu",)"
              R"("releaseDate":"2027-01-02","fileSize":12345})")},
        {R"({"version":"27","build":1,"notes":null,"notes_de":"x","platforms":{}})",
         info(true, "27", "1",
              R"("downloadUrl":null,"releaseNotes":null,"releaseDate":"","fileSize":null})")},
        // Platform keys match exactly; a key named twice keeps its later entry.
        {R"({"version":"26","build":1,"platforms":{"Linux-x86_64":{"url":"u","size":1}}})",
         info(false, "26", "1",
              R"("downloadUrl":null,"releaseNotes":null,"releaseDate":"","fileSize":null})")},
        {R"({"version":"26","build":1,"platforms":{"linux-x86_64":{"url":"a","size":1},)"
         R"("linux-x86_64":{"url":"b","size":2,"beta":true}}})",
         info(false, "26", "1",
              R"("downloadUrl":"b","releaseNotes":null,"releaseDate":"","fileSize":2})")},
        {R"(  {"version":"26","build":1,"platforms":{}}  )"
         "\n",
         info(false, "26", "1",
              R"("downloadUrl":null,"releaseNotes":null,"releaseDate":"","fileSize":null})")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer_text(check_against(c.body)), c.expected) << c.body;
    }
}

// The body decides and not the status: a manifest sent with 500 is used, and a 404 page fails only
// because it is not JSON.
TEST_F(UpdateCheckTest, UsesAManifestWhateverTheStatus) {
    EXPECT_EQ(answer_text(check_against(manifest("26.0.8", "1"), 500)), info(true, "26.0.8", "1"));
    std::string page = answer_text(check_against("<html><body>Not Found</body></html>", 404));
    EXPECT_EQ(page.rfind("error:Parse error: ", 0), 0u) << page;
}

TEST_F(UpdateCheckTest, RefusesMalformedManifestsWithParseErrors) {
    struct Case {
        std::string body;
        std::string contains;  // the engine's own message
    };
    // An absent date is accepted but a null one is not, although notes may be null. In that case
    // the error points at column 36, the last letter of null: 15 characters up to the comma after
    // the version, 10 for the build, 7 for the key and its colon, then 4 for null. The last case
    // is one more than the largest 32-bit value, 4294967295.
    const Case cases[] = {
        {manifest("26.0.8", "-1"), "expected u32"},
        {R"({"version":"1","build":1,"platforms":{"linux-x86_64":{"url":"u","size":-1}}})",
         "expected u64"},
        {R"({"version":"1","build":1,"platforms":{"linux-x86_64":{"url":"u","size":1.5}}})",
         "floating point `1.5`"},
        {R"({"version":"1","build":1})", "missing field `platforms`"},
        {R"({"version":"1","build":1,"platforms":{"linux-x86_64":{"size":1}}})",
         "missing field `url`"},
        {R"({"version":"1","version":"2","build":1,"platforms":{}})", "duplicate field `version`"},
        {R"({"version":"1","build":1,"date":null,"platforms":{}})",
         "invalid type: unit value, expected a string at line 1 column 36"},
        {R"({"version":"1","build":1,"platforms":{"linux-x86_64":{"url":"u","size":1,)"
         R"("beta":null}}})",
         "invalid type"},
        {R"({"version":"1","build":1,"platforms":{}} x)", "trailing characters"},
        {R"({"version":"1","build":1,"platforms":[]})", "expected a map"},
        {R"({"version":"1","build":1,"platforms":{})", ""},
        {"", ""},
        {R"({"version":"1","build":4294967296,"platforms":{}})", "expected u32"},
    };
    for (const Case& c : cases) {
        std::string got = answer_text(check_against(c.body));
        EXPECT_EQ(got.rfind("error:Parse error: ", 0), 0u) << c.body << " -> " << got;
        EXPECT_NE(got.find(c.contains), std::string::npos) << c.body << " -> " << got;
    }
}

TEST_F(UpdateCheckTest, HostileOrAbsentServersFailWithinTheirLimits) {
    // Declared empty first because the handler needs the server's own port for a redirect. It
    // reads the pointer only when a request comes in, and by then the assignment is done.
    std::unique_ptr<HttpsFixture> site;
    site = std::make_unique<HttpsFixture>(*cert_, [&](const std::string& path) {
        FixtureResponse r = testing::http_response(200, "");
        // This head announces no Content-Length, so the client cannot tell from it where the
        // endless or dripping body should stop.
        r.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (path == "/silent/version.json") r.mode = FixtureResponse::Mode::Silent;
        if (path == "/endless/version.json") r.mode = FixtureResponse::Mode::EndlessBody;
        if (path == "/drip/version.json") {
            r.mode = FixtureResponse::Mode::DripBody;
            r.body = R"({"version":"27",)";
        }
        if (path == "/tohttp/version.json") {
            r = testing::redirect_to("http://127.0.0.1:" + std::to_string(site->port()) +
                                     "/version.json");
        }
        // The address redirects to itself, so the client has to give up following at some point.
        if (path == "/loop/version.json") r = testing::redirect_to("/loop/version.json");
        if (path == "/moved/version.json") r = testing::redirect_to("/version.json", 301);
        if (path == "/version.json") r = testing::http_response(200, manifest("26.0.8", "1"));
        return r;
    });
    struct Case {
        std::string prefix;
        std::string expected_start;
    };
    const Case cases[] = {
        {"/silent", "error:Network error: "}, {"/endless", "error:Parse error: "},
        {"/drip", "error:Parse error: "},     {"/tohttp", "error:Network error: "},
        {"/loop", "error:Network error: "},   {"/moved", info(true, "26.0.8", "1")},
    };
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        // The whole exchange may take 1.5 s; the 5 s below leave room for a slow machine and still
        // catch a limit that is not applied.
        std::string got =
            answer_text(check_for_updates(options_for(site->base_url() + c.prefix, 1500ms)));
        EXPECT_EQ(got.rfind(c.expected_start, 0), 0u) << c.prefix << " -> " << got;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.prefix;
    }

    // A certificate the client does not trust (here: the system store), and no server.
    UpdateCheckOptions system_store = options_for(site->base_url());
    system_store.ca_file.clear();
    std::string untrusted = answer_text(check_for_updates(system_store));
    EXPECT_EQ(untrusted.rfind("error:Network error: ", 0), 0u) << untrusted;
    // The address is copied before the server is destroyed, so the next check goes to a port where
    // nothing listens any more.
    std::string base = site->base_url();
    site.reset();
    std::string refused = answer_text(check_for_updates(options_for(base)));
    EXPECT_EQ(refused.rfind("error:Network error: ", 0), 0u) << refused;
    std::string plain = answer_text(check_for_updates(options_for("http://127.0.0.1:9")));
    EXPECT_EQ(plain.rfind("error:Network error: ", 0), 0u) << plain;
}

TEST_F(UpdateCheckTest, AServerThatNeverShakesHandsTimesOut) {
    // Listening but never accepting: the connection is made, the TLS handshake never happens.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in `addr` is still zero, so the system picks a free one, and getsockname reads it
    // back for the address below.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // From here on the system completes incoming connections by itself and queues them, although
    // accept is never called.
    ASSERT_EQ(listen(fd, 4), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    auto start = std::chrono::steady_clock::now();
    std::string got = answer_text(check_for_updates(
        options_for("https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), 2000ms)));
    auto took = std::chrono::steady_clock::now() - start;
    close(fd);
    EXPECT_EQ(got.rfind("error:Network error: ", 0), 0u) << got;
    EXPECT_GE(took, 900ms);  // the connect limit of 1 s ended it, not a refusal
    EXPECT_LT(took, 5s);
}

// Looks only at the registration and the default options and never runs the command, so the test
// does not contact the real site.
TEST(UpdateCheckCommandTest, IsATaskThatAsksTheProductSite) {
    const CommandSpec* spec = find_command("check_for_updates");
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->kind, CommandKind::Task);
    EXPECT_EQ(UpdateCheckOptions{}.base_url, TVQ_SITE_BASE_URL);
    EXPECT_EQ(std::string(TVQ_SITE_BASE_URL).rfind("https://", 0), 0u);
}

}  // namespace
}  // namespace tvq
