#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvq::testing {

// A self-signed certificate for 127.0.0.1 made with the openssl tool; also its own CA file.
struct TestCertificate {
    std::filesystem::path cert;
    std::filesystem::path key;
    // Makes one in `dir` under `name`; throws when the openssl tool fails.
    static TestCertificate make(const std::filesystem::path& dir, const std::string& name);
};

// What the server does with one request.
struct FixtureResponse {
    enum class Mode {
        Send,         // head, then body, then close
        Silent,       // TLS handshake done, then never answer
        EndlessBody,  // head, then body bytes without end
        DripBody,     // head, then one body byte every 100 ms without end
    };
    Mode mode = Mode::Send;
    std::string head;  // status line and header lines, each ending in CRLF
    std::string body;
};

FixtureResponse http_response(int status, std::string body, std::string extra_headers = {});
FixtureResponse redirect_to(const std::string& location, int status = 302);

// A small HTTPS server on 127.0.0.1 for one test. Each connection is served on its own thread
// and every wait is bounded, so a client that gives up never leaves the server hanging.
class HttpsFixture {
  public:
    using Handler = std::function<FixtureResponse(const std::string& path)>;

    HttpsFixture(const TestCertificate& certificate, Handler handler);
    ~HttpsFixture();
    HttpsFixture(const HttpsFixture&) = delete;
    HttpsFixture& operator=(const HttpsFixture&) = delete;

    std::uint16_t port() const { return port_; }
    std::string base_url() const;
    // The request heads received so far (request line and headers).
    std::vector<std::string> requests() const;

  private:
    void accept_loop();
    void serve(int fd);

    struct Impl;
    Impl* impl_;
    Handler handler_;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<std::string> requests_;
};

}  // namespace tvq::testing
