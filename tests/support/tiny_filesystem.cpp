#include "support/tiny_filesystem.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace tvq::testing {
namespace {

// The mounts of the tests stay inside this process: before main, while it has one thread (a
// mount namespace belongs to a thread), it moves into a private mount namespace of its own.
// The error number when that was not allowed.
const int kPrivateMounts = [] {
    if (::unshare(CLONE_NEWNS) != 0) return errno;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    return 0;
}();

}  // namespace

TinyFileSystem::TinyFileSystem(size_t kib) {
    if (kPrivateMounts != 0) {
        why_ = std::string("no private mount namespace here: ") + std::strerror(kPrivateMounts);
        return;
    }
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
