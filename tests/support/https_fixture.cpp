/*
 * Runs a loopback HTTPS server whose answers, normal or deliberately stalled, are chosen by a
 * test's handler. The constructor loads the certificate, binds a port and starts the acceptor
 * thread, which hands each accepted socket to a new thread running serve. That thread does the
 * handshake, logs the request, asks the handler for a FixtureResponse and plays out its mode.
 * stopping_ tells the loops to end, and mutex_ guards the connection list and the request log.
 */
#include "support/https_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/run_program.h"

namespace tvq::testing {

TestCertificate TestCertificate::make(const std::filesystem::path& dir, const std::string& name) {
    TestCertificate c{dir / (name + ".crt"), dir / (name + ".key")};
    ProgramOutput made = run_program(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", c.key.string(), "-out", c.cert.string(), "-days", "2", "-subj",
         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (made.exit_code != 0) throw std::runtime_error("openssl could not make a test certificate");
    return c;
}

FixtureResponse http_response(int status, std::string body, std::string extra_headers) {
    FixtureResponse r;
    // The head stops before the blank line, which serve adds, so extra_headers must end each of
    // its lines in CRLF, as redirect_to does. The length is taken here, before the body is moved
    // away.
    r.head = "HTTP/1.1 " + std::to_string(status) +
             " Status\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nConnection: close\r\n" + extra_headers;
    r.body = std::move(body);
    return r;
}

FixtureResponse redirect_to(const std::string& location, int status) {
    return http_response(status, "", "Location: " + location + "\r\n");
}

struct HttpsFixture::Impl {
    SSL_CTX* ctx = nullptr;
};

HttpsFixture::HttpsFixture(const TestCertificate& certificate, Handler handler)
    : impl_(new Impl), handler_(std::move(handler)) {
    signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test process
    impl_->ctx = SSL_CTX_new(TLS_server_method());
    if (!impl_->ctx ||
        SSL_CTX_use_certificate_chain_file(impl_->ctx, certificate.cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(impl_->ctx, certificate.key.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("fixture TLS set-up failed");
    }
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so fixtures can run side by side; getsockname below
    // reads back the number chosen.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 16) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("fixture socket set-up failed");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

HttpsFixture::~HttpsFixture() {
    stopping_ = true;
    // Order matters: once the acceptor is joined, no thread can be added to connections_, and the
    // listening socket and TLS context are released only after the threads that use them have
    // ended.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        // The threads are taken out and joined without the lock because serve needs mutex_ to log
        // its request; joining while holding it could deadlock.
        connections.swap(connections_);
    }
    for (auto& t : connections) t.join();
    close(listen_fd_);
    SSL_CTX_free(impl_->ctx);
    delete impl_;
}

std::string HttpsFixture::base_url() const {
    return "https://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> HttpsFixture::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpsFixture::accept_loop() {
    while (!stopping_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // Waking at least every 50 ms lets the loop notice stopping_ even when no client connects.
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpsFixture::serve(int fd) {
    using namespace std::chrono;
    // Every blocking socket call gives up after a second; loops below also watch stopping_.
    timeval timeout{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(impl_->ctx);
    SSL_set_fd(ssl, fd);
    auto finish = [&] {
        SSL_free(ssl);
        close(fd);
    };
    if (SSL_accept(ssl) != 1) return finish();

    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stopping_) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) return finish();
        request.append(buffer, static_cast<std::size_t>(n));
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    std::string path;
    if (std::size_t sp = request.find(' '); sp != std::string::npos) {
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 6 - 3 - 1 = 2 characters
        // from index 4: "/a".
        path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    }
    // Called without the lock on the connection's own thread, so a handler may run for two
    // connections at once and must guard its own state.
    FixtureResponse response = handler_(path);

    auto send_all = [&](const std::string& data) {
        // Empty data counts as sent, since SSL_write should not be given zero bytes.
        return data.empty() || SSL_write(ssl, data.data(), static_cast<int>(data.size())) > 0;
    };
    switch (response.mode) {
        case FixtureResponse::Mode::Send:
            if (send_all(response.head + "\r\n")) send_all(response.body);
            SSL_shutdown(ssl);
            break;
        case FixtureResponse::Mode::Silent:
            while (!stopping_) std::this_thread::sleep_for(milliseconds(20));
            break;
        case FixtureResponse::Mode::EndlessBody: {
            std::string chunk(16384, ' ');
            if (!send_all(response.head + "\r\n")) break;
            // Also ends when the client hangs up or stops reading, as the failed or timed-out
            // write makes send_all false.
            while (!stopping_ && send_all(chunk)) {
            }
            break;
        }
        case FixtureResponse::Mode::DripBody:
            if (!send_all(response.head + "\r\n" + response.body)) break;
            while (!stopping_ && send_all(" ")) std::this_thread::sleep_for(milliseconds(100));
            break;
    }
    finish();
}

}  // namespace tvq::testing
