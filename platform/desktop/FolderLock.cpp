/*
 * Takes an exclusive flock on a file in the folder and keeps the descriptor open as long as the
 * FolderLock lives; closing it releases the lock.
 */
#include "platform/desktop/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

std::optional<FolderLock> FolderLock::acquire(const std::string& folder, std::string& error) {
    // `folder` must end with '/', since the name is simply appended.
    const std::string path = folder + "donut-kitchen.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot use the data folder " + folder + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int err = errno;
        ::close(fd);
        error = err == EWOULDBLOCK ? "another copy of the game is using the data folder " + folder +
                                         "; close it first, or give this one its own folder with --data"
                                   : "cannot lock the data folder " + folder + ": " + std::strerror(err);
        return std::nullopt;
    }
    return FolderLock(fd);
}

FolderLock::~FolderLock() {
    // A moved-from lock holds -1 and closes nothing.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace platform
