#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tvq {

struct HttpsGetOptions {
    // Trusted certificates; empty: the system's store.
    std::string ca_file;
    std::chrono::milliseconds connect_timeout{10000};
    // The whole request, from connecting to the end of the body.
    std::chrono::milliseconds total_timeout{15000};
    int max_redirects = 10;
    std::size_t max_body_bytes = 1 << 20;
};

// What an HTTPS GET gives: the body, or where and why it failed.
struct HttpsGetOutcome {
    enum class Stage {
        Done,     // body holds the whole response body (whatever the status)
        Client,   // the client could not be set up
        Request,  // no response: resolution, connection, TLS, redirects, timeout
        Body,     // the response began but its body broke off, timed out or was too large
    };
    Stage stage = Stage::Done;
    std::string body;
    long status = 0;
    std::string error;  // the client's description of the failure
};

// GET over TLS verified against `ca_file` or the system store. Only https, also for the
// redirects it follows (at most max_redirects); the body is capped at max_body_bytes.
HttpsGetOutcome https_get(const std::string& url, const HttpsGetOptions& options);

}  // namespace tvq
