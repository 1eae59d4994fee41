/*
 * Runs the HTTPS client against a local TLS server whose handler picks a response by path. Each
 * outcome carries the stage it reached: Request for failures before a body is being read, Body for
 * a body that is cut off, too long or too slow, and Done otherwise, whatever the HTTP status. The
 * server also records the requests it received, which lets a test show that a refused connection
 * never delivered one. The certificates are shared by the whole suite and must exist before a test
 * builds its server.
 */
#include "utils/https_get.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_context.h"
#include "support/https_fixture.h"

namespace tvq {
namespace {

using namespace std::chrono_literals;
using testing::FixtureResponse;
using testing::HttpsFixture;
using testing::TestCertificate;
using Stage = HttpsGetOutcome::Stage;

// Certificates made once for the whole suite: the server's own, and one it does not use.
class HttpsGetTest : public ::testing::Test {
  protected:
    // The members are pointers because static objects would be built before the suite starts; here
    // they are made just before its first test. The folder comes first, as both certificates are
    // written into it.
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir;
        server_cert_ = new TestCertificate(TestCertificate::make(dir_->path(), "server"));
        other_cert_ = new TestCertificate(TestCertificate::make(dir_->path(), "other"));
    }
    static void TearDownTestSuite() {
        delete server_cert_;
        delete other_cert_;
        // Goes last, since the certificate files live in this folder.
        delete dir_;
    }

    // Names the server's own certificate as the authority file, so verification succeeds without
    // the system store. A test that wants a refusal changes ca_file on the result.
    HttpsGetOptions trusting_server(std::chrono::milliseconds total = 3000ms) const {
        HttpsGetOptions o;
        o.ca_file = server_cert_->cert.string();
        o.connect_timeout = 1000ms;
        o.total_timeout = total;
        return o;
    }

    static testing::TempDir* dir_;
    static TestCertificate* server_cert_;
    static TestCertificate* other_cert_;
};

testing::TempDir* HttpsGetTest::dir_ = nullptr;
TestCertificate* HttpsGetTest::server_cert_ = nullptr;
TestCertificate* HttpsGetTest::other_cert_ = nullptr;

TEST_F(HttpsGetTest, ReturnsTheBodyWhateverTheStatusAndSendsNoHeadersOfItsOwn) {
    HttpsFixture server(*server_cert_, [](const std::string& path) {
        if (path == "/missing") return testing::http_response(404, "<html>gone</html>");
        return testing::http_response(500, R"({"ok":true})");
    });
    HttpsGetOutcome got = https_get(server.base_url() + "/version.json", trusting_server());
    EXPECT_EQ(got.stage, Stage::Done) << got.error;
    EXPECT_EQ(got.status, 500);
    EXPECT_EQ(got.body, R"({"ok":true})");
    got = https_get(server.base_url() + "/missing", trusting_server());
    EXPECT_EQ(got.stage, Stage::Done) << got.error;
    EXPECT_EQ(got.body, "<html>gone</html>");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // A search limited to position 0 is a prefix test: the request line must open the text.
    EXPECT_EQ(requests[0].rfind("GET /version.json HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_EQ(requests[0].find("User-Agent"), std::string::npos) << requests[0];
}

TEST_F(HttpsGetTest, FollowsAtMostTenHttpsRedirects) {
    // /hop/N redirects to /hop/N-1; /hop/0 answers.
    std::unique_ptr<HttpsFixture> server;
    // The handler needs the server's address, which is known only once the server exists. It
    // captures the pointer by reference and reads it when a request arrives, after the assignment.
    server = std::make_unique<HttpsFixture>(*server_cert_, [&](const std::string& path) {
        // Skips the five characters of "/hop/", so "/hop/10" gives 10.
        int n = std::stoi(path.substr(5));
        if (n == 0) return testing::http_response(200, "arrived");
        return testing::redirect_to(server->base_url() + "/hop/" + std::to_string(n - 1),
                                    n % 2 ? 301 : 307);
    });
    // From /hop/10 it takes exactly ten redirects to reach /hop/0; from /hop/11 the eleventh goes
    // over the limit.
    HttpsGetOutcome ten = https_get(server->base_url() + "/hop/10", trusting_server());
    EXPECT_EQ(ten.stage, Stage::Done) << ten.error;
    EXPECT_EQ(ten.body, "arrived");
    HttpsGetOutcome eleven = https_get(server->base_url() + "/hop/11", trusting_server());
    EXPECT_EQ(eleven.stage, Stage::Request);
    EXPECT_NE(eleven.error.find("redirect"), std::string::npos) << eleven.error;
}

TEST_F(HttpsGetTest, RefusesPlainHttpAlsoAsARedirectTarget) {
    HttpsFixture server(*server_cert_, [&](const std::string&) {
        return testing::redirect_to("http://127.0.0.1:1/version.json");
    });
    HttpsGetOutcome got = https_get(server.base_url() + "/version.json", trusting_server());
    EXPECT_EQ(got.stage, Stage::Request);
    EXPECT_FALSE(got.error.empty());
    got = https_get("http://127.0.0.1:" + std::to_string(server.port()) + "/version.json",
                    trusting_server());
    EXPECT_EQ(got.stage, Stage::Request);
    // The one request is the first, which was answered with the redirect. The direct plain HTTP
    // call adds none.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpsGetTest, RefusesAServerItCannotVerify) {
    HttpsFixture server(*server_cert_,
                        [](const std::string&) { return testing::http_response(200, "{}"); });
    HttpsGetOptions other = trusting_server();
    other.ca_file = other_cert_->cert.string();
    HttpsGetOutcome got = https_get(server.base_url() + "/version.json", other);
    EXPECT_EQ(got.stage, Stage::Request);
    EXPECT_NE(got.error.find("certificate"), std::string::npos) << got.error;
    // The system store does not know the test certificate either.
    HttpsGetOptions system = trusting_server();
    system.ca_file.clear();
    got = https_get(server.base_url() + "/version.json", system);
    EXPECT_EQ(got.stage, Stage::Request);
    // Verification fails during the handshake, so neither attempt got as far as sending a request.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpsGetTest, BoundsTimeAndBody) {
    HttpsFixture server(*server_cert_, [](const std::string& path) {
        FixtureResponse r = testing::http_response(200, "");
        // Without a Content-Length the client cannot tell beforehand how long the body will be, so
        // the limits must act while it is read.
        r.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (path == "/silent") r.mode = FixtureResponse::Mode::Silent;
        if (path == "/endless") r.mode = FixtureResponse::Mode::EndlessBody;
        if (path == "/drip") r.mode = FixtureResponse::Mode::DripBody;
        // One byte over 1 MiB, 1,048,577 in all, must fail, while the 1,048,576 of /exact must
        // pass: the limit itself is allowed.
        if (path == "/large") r = testing::http_response(200, std::string((1 << 20) + 1, 'x'));
        if (path == "/exact") r = testing::http_response(200, std::string(1 << 20, 'x'));
        if (path == "/short") {
            // Promises 100 bytes but sends 11, so the close comes early and must not pass for a
            // complete body.
            r.head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n";
            r.body = "{\"version\":";
        }
        return r;
    });
    struct Case {
        const char* path;
        Stage stage;
    };
    const Case cases[] = {
        {"/silent", Stage::Request}, {"/endless", Stage::Body}, {"/drip", Stage::Body},
        {"/large", Stage::Body},     {"/short", Stage::Body},   {"/exact", Stage::Done},
    };
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        // The total limit is shortened to 1.5 s; the 5 s checked below leaves room for a slow
        // machine yet still catches a call that hangs.
        HttpsGetOutcome got = https_get(server.base_url() + c.path, trusting_server(1500ms));
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(got.stage, c.stage) << c.path << ": " << got.error;
        EXPECT_LT(took, 5s) << c.path;
        // An error text is present exactly when the stage is not Done.
        EXPECT_EQ(got.error.empty(), c.stage == Stage::Done) << c.path;
    }
}

TEST_F(HttpsGetTest, NoServerIsARequestFailure) {
    int port = 0;
    {
        HttpsFixture gone(*server_cert_, [](const std::string&) { return FixtureResponse{}; });
        // Borrows a port that was just in use; the fixture ends with this block, so the request
        // below should find no listener.
        port = gone.port();
    }
    HttpsGetOutcome got =
        https_get("https://127.0.0.1:" + std::to_string(port) + "/version.json", trusting_server());
    EXPECT_EQ(got.stage, Stage::Request);
    EXPECT_FALSE(got.error.empty());
}

}  // namespace
}  // namespace tvq
