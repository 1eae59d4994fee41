#include "support/tiny_filesystem.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace tvq::testing {

TinyFileSystem::TinyFileSystem(size_t kib) {
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0700";
    if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0) {
        mounted_ = true;
    } else {
        why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
}

TinyFileSystem::~TinyFileSystem() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

}  // namespace tvq::testing
