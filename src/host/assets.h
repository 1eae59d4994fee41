#pragma once

// The page's files, Brotli-compressed into the program at build time and served from memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tvq::host {

// One entry of the generated table: an absolute request path and its Brotli stream.
struct AssetEntry {
    const char* key;
    std::size_t key_size;
    const std::uint8_t* data;
    std::size_t data_size;
};

// The table generated from the page's build (ui_assets.cpp in the build folder).
std::span<const AssetEntry> embedded_assets();

// Looks assets up by exact key and decodes them on request.
class AssetStore {
  public:
    explicit AssetStore(std::span<const AssetEntry> table) : table_(table) {}

    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // The decoded bytes, or nothing for an unknown key or a stream that does not decode.
    std::optional<std::string> get(std::string_view key) const;
    std::span<const AssetEntry> entries() const { return table_; }

  private:
    const AssetEntry* find(std::string_view key) const;
    std::span<const AssetEntry> table_;
};

// The content security policy put on every HTML response.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' asset: blob: data:; style-src 'self' 'unsafe-inline'";

// The page shell, served for "/" and for every path that is not in the table.
inline constexpr std::string_view kShellKey = "/index.html";

struct AssetResponse {
    std::string body;
    std::string mime_type;
    bool is_html = false;  // carries the content security policy
};

// The MIME type by the path's extension, ASCII case-insensitive; application/octet-stream
// for anything unknown.
std::string_view mime_type_for(std::string_view path);

// The response for a request path (query and fragment ignored): the asset, or the shell for
// an unknown path. Nothing only when the shell itself is missing or does not decode.
std::optional<AssetResponse> serve_asset(const AssetStore& store, std::string_view path);

// Decodes one Brotli stream; nothing when it is corrupt or truncated.
std::optional<std::string> brotli_decode(const std::uint8_t* data, std::size_t size);

}  // namespace tvq::host
