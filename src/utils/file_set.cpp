#include "utils/file_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include "utils/utf8.h"

namespace tvq {
namespace {

bool exists_now(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void append_names(std::string& text, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) text += ", ";
        text += names[i];
    }
}

}  // namespace

FileSet::~FileSet() {
    if (!kept_) undo();
}

void FileSet::begin(const std::filesystem::path& path) {
    pending_ = Member{path, exists_now(path)};
}

void FileSet::done() {
    if (pending_) written_.push_back(std::move(*pending_));
    pending_.reset();
}

void FileSet::keep() {
    kept_ = true;
}

std::string FileSet::undo() {
    // A member whose write failed is gone already (writers leave no partial file); one that
    // was written all the same is taken back with the others.
    if (pending_ && !pending_->existed && exists_now(pending_->path)) done();
    pending_.reset();
    std::vector<std::string> removed, left;
    for (const Member& m : written_) {
        const std::string name = echo_path(m.path.filename());
        if (m.existed) {
            left.push_back(name);
        } else if (::unlink(m.path.c_str()) == 0) {
            removed.push_back(name);
        } else {
            left.push_back(name);
        }
    }
    written_.clear();
    kept_ = true;
    std::string text;
    if (!removed.empty()) {
        text += "; removed the files already written: ";
        append_names(text, removed);
    }
    if (!left.empty()) {
        text += "; written and kept (they were there before or could not be removed): ";
        append_names(text, left);
    }
    return text;
}

}  // namespace tvq
