/*
 * Reads the environment on each call and makes missing parent folders too, without reporting a
 * failure.
 */
#include "tests/support/Shots.h"

#include <cstdlib>
#include <filesystem>

namespace testsupport {

std::string shotsFolder() {
    const char* dir = std::getenv("DK_SHOTS");
    if (!dir || !*dir)
        return {};
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace testsupport
