#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tvq {

// The files one call writes as a set (the panels of a split print), all or nothing: should the
// call fail part way, the files it created are removed again. A file that was there before the
// call is never removed, whatever it holds now.
//
//     FileSet set;
//     for (const auto& path : outputs) set.add(path);    // before the first write
//     ... write the files, one after another or in parallel ...
//     if (failed) return failure + set.undo();
//     set.keep();                                          // the whole set stands
//
// Dropped without keep(), it undoes (a worker that throws leaves no part of its set either).
class FileSet {
  public:
    FileSet() = default;
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;
    ~FileSet();

    // Notes a member before it is written: whether something is there already.
    void add(const std::filesystem::path& path);
    void keep();

    // Removes the members this call created and answers what the failure should add, e.g.
    // "; removed the files already written: a_part1of3.jpg, a_part2of3.jpg" (empty when the
    // call had written nothing).
    std::string undo();

  private:
    struct Member {
        std::filesystem::path path;
        bool existed = false;
        dev_t device = 0;  // of what was there before
        ino_t inode = 0;
    };
    std::vector<Member> members_;
    bool kept_ = false;
};

}  // namespace tvq
