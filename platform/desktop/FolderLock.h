#pragma once

#include <optional>
#include <string>

namespace platform {

// One copy of the game a data folder: two copies on one settings store and one feed cache
// would each overwrite what the other wrote. The lock is the kernel's, so a copy that dies
// releases it at once; the file itself stays and means nothing.
class FolderLock {
public:
    // The lock on "<folder>donut-kitchen.lock"; nothing, with the reason in `error`, when
    // another copy holds it or the file cannot be made.
    static std::optional<FolderLock> acquire(const std::string& folder, std::string& error);

    FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderLock& operator=(FolderLock&&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace platform
