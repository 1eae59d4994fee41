/*
 * Performs one blocking HTTPS GET with libcurl and sorts failures by how far the request came.
 * https_get sets up a handle whose callbacks share one Transfer: on_header follows the status
 * through redirects and notes when the final response has begun, and on_body gathers the body up
 * to its limit. After the transfer those notes, together with curl's result code, decide the stage
 * that is reported.
 */
#include "utils/https_get.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>
#include <string_view>

namespace tvq {
namespace {

struct Transfer {
    std::size_t max_body = 0;
    std::string body;
    bool body_too_large = false;
    // The headers of the final response (not a redirect being followed) have all arrived.
    bool response_started = false;
    long status = 0;
    bool has_location = false;
};

// Only text is lowered, so prefix has to be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// curl calls this once per header line, for redirects and interim responses too. Each status line
// therefore clears what the previous response left behind, and the empty line that ends a header
// block is where the response is judged.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        t->has_location = false;
        t->status = 0;
        std::size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::from_chars(line.data() + space + 1, line.data() + line.size(), t->status);
        }
    } else if (starts_with_ignoring_case(line, "location:")) {
        t->has_location = true;
    } else if (line == "\r\n" || line == "\n") {
        // A 302 with a Location header is a step on the way and does not count as started; a 304
        // without one does. The test for 200 keeps out interim answers such as 100.
        bool followed = t->status >= 300 && t->status < 400 && t->has_location;
        if (t->status >= 200 && !followed) t->response_started = true;
    }
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    // The body never grows past max_body, so the subtraction cannot wrap. With a limit of 10 and 8
    // bytes held, a piece of 3 stops the transfer.
    if (bytes > t->max_body - t->body.size()) {
        t->body_too_large = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, bytes);
    return bytes;
}

// The global setup runs once even when several threads make their first request together, and its
// result is kept, so a failed setup is reported to each later caller.
CURLcode init_once() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

HttpsGetOutcome failed(HttpsGetOutcome::Stage stage, std::string error) {
    HttpsGetOutcome outcome;
    outcome.stage = stage;
    outcome.error = std::move(error);
    return outcome;
}

}  // namespace

HttpsGetOutcome https_get(const std::string& url, const HttpsGetOptions& options) {
    using Stage = HttpsGetOutcome::Stage;
    if (CURLcode rc = init_once(); rc != CURLE_OK) {
        return failed(Stage::Client, curl_easy_strerror(rc));
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return failed(Stage::Client, "could not create an HTTP client");

    Transfer transfer;
    transfer.max_body = options.max_body_bytes;
    char error_buffer[CURL_ERROR_SIZE] = {};
    CURL* h = easy.get();
    CURLcode setup = CURLE_OK;
    // Keeps the first error and skips the options after it, so one check at the end covers them
    // all.
    auto set = [&](CURLoption option, auto value) {
        if (setup == CURLE_OK) setup = curl_easy_setopt(h, option, value);
    };
    set(CURLOPT_ERRORBUFFER, error_buffer);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, static_cast<long>(options.max_redirects));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Clearing the default certificate directory keeps its certificates from being accepted beside
    // those in ca_file.
    if (!options.ca_file.empty()) {
        set(CURLOPT_CAINFO, options.ca_file.c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
    // Signals are process-wide; the program ignores SIGPIPE itself.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body_bytes));
    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, &transfer);
    if (setup != CURLE_OK) return failed(Stage::Client, curl_easy_strerror(setup));

    CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) {
        HttpsGetOutcome outcome;
        outcome.status = transfer.status;
        outcome.body = std::move(transfer.body);
        return outcome;
    }
    std::string description = error_buffer[0] ? error_buffer : curl_easy_strerror(rc);
    // Goes first because on_body's abort reaches curl as a mere write error, whose text would not
    // mention the limit. CURLE_FILESIZE_EXCEEDED covers a length announced as too large in the
    // headers.
    if (transfer.body_too_large || rc == CURLE_FILESIZE_EXCEEDED) {
        return failed(Stage::Body,
                      "response body exceeds " + std::to_string(options.max_body_bytes) + " bytes");
    }
    return failed(transfer.response_started ? Stage::Body : Stage::Request, std::move(description));
}

}  // namespace tvq
