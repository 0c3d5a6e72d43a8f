#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The app's files: one writable folder for what the game saves, and a list of asset
// folders searched in order for what it ships.
class Files {
public:
    static Files& get();

    // The desktop's per-user data folder for the app: $XDG_DATA_HOME/<appName>/, or
    // ~/.local/share/<appName>/ when that is unset or not absolute. Not created here.
    static std::string defaultWritableFolder(const std::string& appName);

    // The folder is created when missing, and the temporary files that writers killed before
    // their rename left in it are removed. writablePath() always ends with '/'.
    void setWritablePath(const std::string& folder);
    // Removes them now; the number removed. Files of a writer still running are kept.
    int removeLeftoverTemporaries() const;
    const std::string& writablePath() const { return writable_; }

    // Folders are searched in the order they were added; adding one again changes nothing.
    // Set them up at start: lookups may run on any thread, changes may not.
    void addSearchPath(const std::string& folder);
    void clearSearchPaths();

    // An absolute or relative path that exists is kept; otherwise each search folder is
    // tried in order. Empty when the file is nowhere.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }

    std::optional<std::vector<uint8_t>> readBytes(const std::string& name) const;
    std::optional<std::string> readText(const std::string& name) const;

    // Writes through a temporary file and a rename, so a reader never sees half a file; the file
    // and then its folder are synced, so the new name survives a power cut.
    // The path is used as given (join writablePath() for saves); its folder must exist.
    bool writeBytes(const std::string& path, const void* data, size_t size) const;
    bool writeText(const std::string& path, const std::string& text) const {
        return writeBytes(path, text.data(), text.size());
    }

private:
    std::string writable_ = "./";
    std::vector<std::string> searchPaths_;
};

} // namespace engine
