/*
 * Finds the asset pack and tests what the game needs from the disk, before anything depends on it.
 * The pack and data folder checks answer with a message, empty when there is nothing to report,
 * while the script loader prints its own errors and returns the parsed script or nothing. File
 * system questions go through error codes, so a path that cannot be examined becomes an answer and
 * not an exception.
 */
#include "platform/desktop/StartChecks.h"

#include "engine/storage/Files.h"
#include "platform/desktop/Options.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace platform {

namespace {
constexpr size_t kMaxScriptErrorsShown = 20;
constexpr size_t kMaxMissingNamed = 10;
} // namespace

std::string findAssetPack(const std::string& option) {
    namespace fs = std::filesystem;
    // A pack named by the user is taken as it is, even if it does not exist; packProblem is what
    // tells them so.
    if (!option.empty())
        return option;
    std::error_code ec;
    // SDL hands over a string the caller must free, so it is copied into a path first. Null means
    // the platform cannot tell, and the search goes on to the build's own folder.
    if (char* base = SDL_GetBasePath()) {
        const fs::path here(base);
        SDL_free(base);
        for (const char* relative : {DK_PACK_FROM_INSTALLED, DK_PACK_FROM_EXECUTABLE}) {
            const fs::path pack = here / relative;
            // The list file is what marks a folder as a pack, so an empty or unrelated folder with
            // the right name is passed over.
            if (fs::is_regular_file(pack / "pack_list.txt", ec))
                return fs::weakly_canonical(pack, ec).string();
        }
    }
    return DK_PACK_DIR;
}

std::string packProblem(const std::string& pack) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(pack, ec))
        return "no asset pack at " + pack + ": build the asset_pack target or pass --assets";
    std::ifstream list(fs::path(pack) / "pack_list.txt");
    if (!list)
        return pack + " is not an asset pack (it has no pack_list.txt)";
    std::vector<std::string> missing;
    size_t listed = 0;
    for (std::string name; std::getline(list, name);) {
        if (name.empty())
            continue;
        ++listed;
        if (!fs::is_regular_file(fs::path(pack) / name, ec))
            missing.push_back(name);
    }
    if (listed == 0)
        return pack + " is not an asset pack (its pack_list.txt is empty)";
    if (missing.empty())
        return "";
    // With 12 of 300 files missing the message reads "lacks 12 of its 300 files:", then ten names
    // and "...". The count covers all that are missing, not just those named.
    std::string problem = "the asset pack at " + pack + " lacks " + std::to_string(missing.size()) +
                          " of its " + std::to_string(listed) + " files:";
    for (size_t i = 0; i < missing.size() && i < kMaxMissingNamed; ++i)
        problem += " " + missing[i];
    if (missing.size() > kMaxMissingNamed)
        problem += " ...";
    return problem;
}

std::string dataFolderProblem(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        return "the data folder " + folder + " is a file, not a folder";
    // This makes missing parent folders too, and a folder that is already there is no error.
    fs::create_directories(folder, ec);
    if (ec)
        return "cannot make the data folder " + folder + ": " + ec.message();
    const std::string probe = folder + ".write-test." + std::to_string(::getpid());
    // O_EXCL makes the open fail if the name is taken, so the file unlinked below is one made
    // here. The process id in the name keeps two running copies apart.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return "cannot write to the data folder " + folder + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

std::optional<InputScript> loadScript(const std::string& path) {
    auto text = engine::Files::get().readText(path);
    if (!text) {
        std::fprintf(stderr, "%s: cannot read the script %s\n", kProgramName, path.c_str());
        return std::nullopt;
    }
    InputScript script = parseInputScript(*text);
    // A file that is no script at all would otherwise print a line for every one of its lines.
    const size_t shown = std::min(script.errors.size(), kMaxScriptErrorsShown);
    for (size_t i = 0; i < shown; ++i)
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), script.errors[i].line,
                     script.errors[i].message.c_str());
    // With 50 bad lines, 20 are printed above and this reports the other 30.
    if (script.errors.size() > shown)
        std::fprintf(stderr, "%s: %zu more bad lines\n", path.c_str(), script.errors.size() - shown);
    // One bad line rejects the whole script, so no part of it is played.
    if (!script.errors.empty())
        return std::nullopt;
    return script;
}

} // namespace platform
