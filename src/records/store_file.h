#pragma once

// The shared machinery of the JSON stores in the application data folder (settings, presets,
// calibration profiles, logo profiles, collage templates).
//
// Every store follows the same rules:
// - it is read from disk on every use; nothing is cached;
// - a missing file (its metadata cannot be read) reads as the store's fallback value; a file
//   that cannot be read, or whose bytes are not UTF-8, fails with "{read_failed}: {cause}";
// - it is written whole, to a temporary file in its folder that is renamed over the old one,
//   so a reader on another thread sees the old or the new content, never a partial one;
// - a file that exists but does not parse is renamed aside ("name.bad", or "name.N.bad" when
//   that is taken) just before a new content replaces it, so a user's data is never lost
//   silently;
// - one lock per store file is held around every read-modify-write, so two threads or two
//   processes (the program and tvq-invoke side by side) that change the store at once both
//   keep their change.
//
// Most stores use JsonStoreFile<T> with the parse and write functions of their records:
//
//     JsonStoreFile<std::vector<CalibrationProfile>> store(path, kProfilesFormat);
//     auto list = store.load();                       // missing or unparsable: fallback()
//     auto saved = store.update([&](auto& profiles) -> Result<Unit> { ...; return Unit{}; });
//
// A store with other rules (one that refuses to touch an unparsable file) uses the free
// functions below directly, holding a StoreLock of its path around its read-modify-write.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "records/json_engine.h"

namespace tvq {

// The texts a store puts before the cause of its failures.
struct StoreTexts {
    std::string_view read_failed = "Read failed";
    std::string_view serialize_failed = "Serialize failed";
    std::string_view write_failed = "Write failed";
};

// Whether a store refuses bytes that are not UTF-8 as unreadable, or hands them to its parser
// (which then refuses them as not parsing).
enum class StoreBytes { Utf8, Any };

// The file's text; none when its metadata cannot be read (above all, a missing file);
// "{read_failed}: {cause}" when it cannot be read or (StoreBytes::Utf8) holds bytes that are
// not UTF-8.
Result<std::optional<std::string>> read_store_text(const std::filesystem::path& path,
                                                   std::string_view read_failed = "Read failed",
                                                   StoreBytes bytes = StoreBytes::Utf8);

// Renames an unusable store file aside: "name.bad", or "name.2.bad", "name.3.bad", ... when
// taken, so an earlier kept copy is never replaced. Answers the new path.
Result<std::filesystem::path> keep_aside(const std::filesystem::path& path);

// The lock of one store file (or store folder) around its read-modify-write: the process's own
// mutex of the path, then an advisory lock (flock) on ".NAME.lock" beside it, which every
// process that writes the store takes too. Reads need none: files are replaced whole. Where no
// lock file can be made (a read-only folder, where the write fails by itself) or the file
// system has no locks, only the process's mutex is held.
class StoreLock {
  public:
    explicit StoreLock(const std::filesystem::path& path);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

  private:
    std::unique_lock<std::mutex> in_process_;
    int fd_ = -1;
};

// Replaces the file with `text` atomically (a symbolic link: the file it leads to). When a
// file is there whose text can be read and `parses` refuses, it is first kept aside.
// Failures: "{write_failed}: {cause}". The caller holds a StoreLock of `path`.
Status replace_store_text(const std::filesystem::path& path, std::string_view text,
                          const std::function<bool(std::string_view)>& parses,
                          std::string_view write_failed = "Write failed");

// How one store's value travels to and from its file.
template <typename T>
struct StoreFormat {
    Result<T> (*parse)(std::string_view text);     // a failure means "does not parse"
    Result<std::string> (*write)(const T& value);  // the file's pretty text
    T (*fallback)();                               // a missing or unparsable file's value
    StoreBytes bytes = StoreBytes::Utf8;
};

// The format of a store that holds a JSON list of records, written pretty; a missing or
// unparsable file reads as an empty list.
template <typename T>
constexpr StoreFormat<std::vector<T>> json_list_store_format(StoreBytes bytes) {
    using List = std::vector<T>;
    return StoreFormat<List>{
        [](std::string_view text) { return json::from_text<List>(text); },
        [](const List& list) -> Result<std::string> {
            json::Writer w(json::Style::Pretty);
            w.value(list);
            if (auto st = w.status(); !st) return st.failure();
            return w.take();
        },
        [] { return List{}; },
        bytes,
    };
}

// A store held in one JSON file.
template <typename T>
class JsonStoreFile {
  public:
    JsonStoreFile(std::filesystem::path path, StoreFormat<T> format, StoreTexts texts = {})
        : path_(std::move(path)), format_(format), texts_(texts) {}

    const std::filesystem::path& path() const { return path_; }

    // The stored value: fallback() for a missing or unparsable file.
    Result<T> load() const {
        auto text = read_store_text(path_, texts_.read_failed, format_.bytes);
        if (!text) return text.failure();
        if (!text->has_value()) return format_.fallback();
        auto parsed = format_.parse(**text);
        if (!parsed) return format_.fallback();
        return parsed;
    }

    // Replaces the whole store with `value`.
    Status save(const T& value) {
        StoreLock lock(path_);
        return write_locked(value);
    }

    // Reads the store, lets `change` alter the value, and writes it back, all under the
    // store's lock. `change` returns Result<R>; its failure writes nothing and is the answer.
    template <typename Change>
    auto update(Change&& change) -> std::invoke_result_t<Change, T&> {
        StoreLock lock(path_);
        auto value = load();
        if (!value) return value.failure();
        auto answer = change(*value);
        if (!answer) return answer;
        if (auto written = write_locked(*value); !written) return written.failure();
        return answer;
    }

  private:
    Status write_locked(const T& value) {
        auto text = format_.write(value);
        if (!text) return Failure{std::string(texts_.serialize_failed) + ": " + text.error()};
        auto parse = format_.parse;
        return replace_store_text(
            path_, *text, [parse](std::string_view old) { return parse(old).ok(); },
            texts_.write_failed);
    }

    std::filesystem::path path_;
    StoreFormat<T> format_;
    StoreTexts texts_;
};

}  // namespace tvq
