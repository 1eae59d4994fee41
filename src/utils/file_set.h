#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "utils/atomic_file.h"

namespace tvq {

// The files one call writes as a set (the panels of a split print), put in place all at once.
// Each writer hands its finished file over instead of committing it; the files wait, whole
// and without a name where the file system allows, until commit() puts them in place:
// first every one gets a hidden temporary name beside its target, then each is renamed over
// its target. Should anything fail before the renames, or the set be dropped without commit(),
// every target stays as it was and no new file appears; a process killed meanwhile leaves the
// old files (and at worst, killed during the renames, the first of the new ones beside the
// rest of the old).
//
//     FileSet set;
//     ... each writer: set.hold(std::move(file)) in place of file.commit(), in parallel too ...
//     if (failed) return failure;                   // nothing of the set appears
//     if (auto placed = set.commit(); !placed) ...  // the whole set stands
class FileSet {
  public:
    FileSet() = default;
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;

    // Takes a file whose every byte is written; safe to call from several threads.
    Status hold(AtomicFile file);

    // Puts every held file in place, in the order they were handed over by target name.
    // A failure names what it could not do; the files it had put in place by then stay.
    Status commit();

    // The file names (without folder) of the files put in place by commit(), in order.
    std::vector<std::string> placed() const;

  private:
    mutable std::mutex mutex_;
    std::vector<AtomicFile> files_;
    std::vector<std::string> placed_;
};

// Commits `file`, or hands it to `set` when there is one.
Status commit_or_hold(AtomicFile& file, FileSet* set);

// "a.jpg, b.jpg"
std::string file_names_text(const std::vector<std::string>& names);

}  // namespace tvq
