#include "engine/storage/Files.h"

#include "engine/system/Log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {
namespace {

std::string withSlash(std::string folder) {
    if (folder.empty())
        return "./";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

template <typename Buffer>
std::optional<Buffer> readWhole(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    Buffer out;
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return out;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Opens a fresh temporary next to the target, so the rename stays on one file system. O_EXCL
// keeps two writers (or two processes) from sharing one; 0666 lets the umask decide, as it
// would for a plain open.
int openTemp(const std::string& path, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        tempPath = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// "NAME.tmp.PID.N" of a writer that is gone: a process killed between its write and its rename.
bool isLeftoverTemporary(const std::string& name) {
    const size_t at = name.rfind(".tmp.");
    if (at == std::string::npos || at == 0)
        return false;
    const char* digits = name.c_str() + at + 5;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '.' || errno != 0 || pid <= 0)
        return false;
    const char* counter = end + 1;
    if (*counter == '\0' || std::strspn(counter, "0123456789") != std::strlen(counter))
        return false;
    // A live writer (this process, or a second copy on the same folder) still needs its file.
    return pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// After a rename the new name lives in the folder; without syncing it a power cut can lose it.
void syncFolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

Files& Files::get() {
    static Files files;
    return files;
}

std::string Files::defaultWritableFolder(const std::string& appName) {
    // Relative values are to be ignored, so a stray setting cannot aim saves at the current folder.
    std::string app = appName.empty() ? std::string() : withSlash(appName);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return withSlash(xdg) + app;
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0')
        return withSlash(home) + ".local/share/" + app;
    return withSlash(app);
}

void Files::setWritablePath(const std::string& folder) {
    writable_ = withSlash(folder);
    std::error_code ec;
    fs::create_directories(writable_, ec);
    if (ec)
        log("Files", "cannot create writable folder %s: %s", writable_.c_str(), ec.message().c_str());
    removeLeftoverTemporaries();
}

int Files::removeLeftoverTemporaries() const {
    int removed = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(writable_, ec)) {
        if (!entry.is_regular_file(ec) || !isLeftoverTemporary(entry.path().filename().string()))
            continue;
        if (fs::remove(entry.path(), ec))
            ++removed;
    }
    if (removed > 0)
        log("Files", "removed %d temporary files left by an earlier run", removed);
    return removed;
}

void Files::addSearchPath(const std::string& folder) {
    std::string path = withSlash(folder);
    for (const auto& known : searchPaths_)
        if (known == path)
            return;
    searchPaths_.push_back(std::move(path));
}

void Files::clearSearchPaths() {
    searchPaths_.clear();
}

std::string Files::fullPath(const std::string& name) const {
    if (name.empty())
        return {};
    if (isFile(name))
        return name;
    if (name.front() == '/')
        return {};
    for (const auto& folder : searchPaths_) {
        std::string candidate = folder + name;
        if (isFile(candidate))
            return candidate;
    }
    return {};
}

std::optional<std::vector<uint8_t>> Files::readBytes(const std::string& name) const {
    std::string path = fullPath(name);
    if (path.empty())
        return std::nullopt;
    return readWhole<std::vector<uint8_t>>(path);
}

std::optional<std::string> Files::readText(const std::string& name) const {
    std::string path = fullPath(name);
    if (path.empty())
        return std::nullopt;
    return readWhole<std::string>(path);
}

bool Files::writeBytes(const std::string& path, const void* data, size_t size) const {
    if (path.empty())
        return false;
    std::string tempPath;
    int fd = openTemp(path, tempPath);
    if (fd < 0) {
        log("Files", "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // fsync before the rename: otherwise a crash can leave the new name on an empty file.
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (ok)
        syncFolderOf(path);
    if (!ok) {
        ::unlink(tempPath.c_str());
        log("Files", "cannot write %s: %s", path.c_str(), std::strerror(err));
    }
    return ok;
}

} // namespace engine
