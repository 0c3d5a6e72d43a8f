// The writer the kill test shoots at: settings and a feed file written in a loop into FOLDER,
// one line "N" on standard output once the writes of round N have all returned.
#include "engine/storage/Files.h"
#include "engine/storage/Settings.h"
#include "engine/system/Log.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A feed big enough that a kill often lands inside its write.
std::string feedOfRound(int round) {
    std::string feed = "{\"round\":" + std::to_string(round) + ",\"games\":[";
    for (int i = 0; i < 400; ++i)
        feed +=
            std::string(i ? "," : "") + "\"game " + std::to_string(round) + "-" + std::to_string(i) + "\"";
    return feed + "]}";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    engine::setLogToStderr(false);
    const std::string folder = std::string(argv[1]) + "/";
    engine::Files::get().setWritablePath(folder);
    engine::Settings settings;
    if (!settings.open(folder + "settings.db"))
        return 1;
    // Rounds go on from the last one stored, so they only grow across kills.
    for (int round = settings.getInt("round") + 1;; ++round) {
        settings.setInt("round", round);
        settings.setString("text", "value " + std::to_string(round));
        if (!engine::Files::get().writeText(folder + "moregame.json", feedOfRound(round)))
            return 1;
        const std::string line = std::to_string(round) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 1;
    }
}
