#include "utils/file_set.h"

#include <algorithm>
#include <utility>

#include "utils/utf8.h"

namespace tvq {

Status FileSet::hold(AtomicFile file) {
    // On disk while it has no name yet (and on the writer's own thread), so that giving the
    // set its names at commit() takes little time.
    if (auto synced = file.sync(); !synced) return synced;
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(file));
    return ok_status();
}

Status FileSet::commit() {
    std::lock_guard lock(mutex_);
    std::sort(files_.begin(), files_.end(),
              [](const AtomicFile& a, const AtomicFile& b) { return a.target() < b.target(); });
    // Every file is given its hidden name before any target changes, so a failure here (a
    // full disk, a folder that took a target's place) leaves the old set whole.
    for (AtomicFile& file : files_) {
        if (auto staged = file.stage(); !staged) {
            files_.clear();  // the staged ones go again
            return staged;
        }
    }
    for (AtomicFile& file : files_) {
        if (auto placed = file.place(); !placed) {
            files_.clear();
            return placed;
        }
        placed_.push_back(echo_path(file.target().filename()));
    }
    files_.clear();
    return ok_status();
}

std::vector<std::string> FileSet::placed() const {
    std::lock_guard lock(mutex_);
    return placed_;
}

Status commit_or_hold(AtomicFile& file, FileSet* set) {
    return set ? set->hold(std::move(file)) : file.commit();
}

std::string file_names_text(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) text += ", ";
        text += names[i];
    }
    return text;
}

}  // namespace tvq
