#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tvq {

// The files one call writes as a set (the panels of a split print), all or nothing: should the
// call fail part way, the files it created are removed again. A file that was there before the
// call is never removed, whatever it holds now.
//
//     FileSet set;
//     for (...) {
//         set.begin(path);                       // before writing the member
//         if (!write(path)) return failure + set.undo();
//         set.done();                            // the member is written
//     }
//     set.keep();                                // the whole set stands
//
// Dropped without keep(), it undoes (a worker that throws leaves no part of its set either).
class FileSet {
  public:
    FileSet() = default;
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;
    ~FileSet();

    void begin(const std::filesystem::path& path);
    void done();
    void keep();

    // Removes the members this call created and answers what the failure should add, e.g.
    // "; removed the files already written: a_part1of3.jpg, a_part2of3.jpg" (empty when
    // nothing had been written).
    std::string undo();

  private:
    struct Member {
        std::filesystem::path path;
        bool existed = false;
    };
    std::optional<Member> pending_;
    std::vector<Member> written_;
    bool kept_ = false;
};

}  // namespace tvq
