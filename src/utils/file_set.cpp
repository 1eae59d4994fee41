#include "utils/file_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include "utils/utf8.h"

namespace tvq {
namespace {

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

void FileSet::add(const std::filesystem::path& path) {
    struct stat st {};
    Member m{path};
    if (::lstat(path.c_str(), &st) == 0) {
        m.existed = true;
        m.device = st.st_dev;
        m.inode = st.st_ino;
    }
    members_.push_back(std::move(m));
}

void FileSet::keep() {
    kept_ = true;
}

std::string FileSet::undo() {
    kept_ = true;
    // Writers put a file in place whole or not at all, so what stands now was written by this
    // call when nothing stood there before, or another file (a new inode) stands there now.
    std::vector<std::string> removed, kept;
    for (const Member& m : members_) {
        struct stat st {};
        // Writers make regular files only: anything else there is not this call's.
        if (::lstat(m.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::string name = echo_path(m.path.filename());
        if (!m.existed) {
            (::unlink(m.path.c_str()) == 0 ? removed : kept).push_back(name);
        } else if (st.st_dev != m.device || st.st_ino != m.inode) {
            kept.push_back(name);
        }
    }
    members_.clear();
    std::string text;
    if (!removed.empty()) {
        text += "; removed the files already written: ";
        append_names(text, removed);
    }
    if (!kept.empty()) {
        text += "; written and kept (they were there before or could not be removed): ";
        append_names(text, kept);
    }
    return text;
}

}  // namespace tvq
