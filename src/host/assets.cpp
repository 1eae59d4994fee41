/*
 * Serves the embedded web files from a table of brotli-compressed entries. A request path is
 * stripped to a key, looked up, decompressed in memory and answered with a content type taken from
 * the extension. Paths without an entry get the shell page instead of an error, so the answer is
 * empty only if the shell itself cannot be delivered. Each request decompresses anew, as nothing
 * is cached.
 */
#include "host/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace tvq::host {

std::optional<std::string> brotli_decode(const std::uint8_t* data, std::size_t size) {
    // The smart pointer destroys the decoder on every way out, including the early returns.
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return std::nullopt;
    std::string out;
    std::array<std::uint8_t, 64 * 1024> chunk;
    std::size_t available_in = size;
    const std::uint8_t* next_in = data;
    for (;;) {
        // The output window is reset to the full chunk each round, while next_in and available_in
        // carry over so the decoder resumes where it stopped. A 150000-byte file arrives as 65536,
        // 65536 and 18928 bytes.
        std::size_t available_out = chunk.size();
        std::uint8_t* next_out = chunk.data();
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // Bytes after the end of the stream mean the table is not what the build wrote.
            if (available_in != 0) return std::nullopt;
            return out;
        }
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        return std::nullopt;  // an error, or input ended before the stream did
    }
}

// The pointer leads into the table itself and is null for an unknown key. Keys are compared
// exactly, including case.
const AssetEntry* AssetStore::find(std::string_view key) const {
    for (const auto& entry : table_) {
        if (std::string_view(entry.key, entry.key_size) == key) return &entry;
    }
    return nullptr;
}

std::optional<std::string> AssetStore::get(std::string_view key) const {
    const AssetEntry* entry = find(key);
    if (!entry) return std::nullopt;
    return brotli_decode(entry->data, entry->data_size);
}

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ends_with_ci(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    // Only the text is lowered, so the suffix has to be given in lower case.
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](char a, char b) { return a == ascii_lower(b); });
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html"},      {".htm", "text/html"},        {".js", "text/javascript"},
        {".mjs", "text/javascript"}, {".css", "text/css"},         {".json", "application/json"},
        {".svg", "image/svg+xml"},   {".png", "image/png"},        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},     {".webp", "image/webp"},      {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},    {".woff", "font/woff"},       {".ttf", "font/ttf"},
        {".txt", "text/plain"},      {".wasm", "application/wasm"}};
    for (const auto& [ext, type] : kTypes) {
        if (ends_with_ci(path, ext)) return type;
    }
    return "application/octet-stream";
}

std::optional<AssetResponse> serve_asset(const AssetStore& store, std::string_view path) {
    // Cuts the query and fragment; without either, find_first_of gives npos and the whole path
    // stays.
    path = path.substr(0, path.find_first_of("?#"));
    std::string key(path);
    if (key.empty() || key == "/") key = kShellKey;
    if (!store.contains(key)) key = kShellKey;
    auto body = store.get(key);
    if (!body) {
        // A stream that does not decode is a broken build; answer the shell rather than
        // half a file.
        if (key == kShellKey) return std::nullopt;
        key = kShellKey;
        body = store.get(key);
        if (!body) return std::nullopt;
    }
    AssetResponse response;
    response.body = std::move(*body);
    // Taken from the key, not the requested path: a missing "/logo.png" is answered with the
    // shell, and must carry the shell's type rather than image/png.
    response.mime_type = std::string(mime_type_for(key));
    response.is_html = response.mime_type == "text/html";
    return response;
}

}  // namespace tvq::host
