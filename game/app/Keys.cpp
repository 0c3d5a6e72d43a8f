/*
 * Formats the numbered setting names in one place, so that the writer and the reader of a key
 * spell it alike.
 */
#include "game/app/Keys.h"

#include <cstdio>

namespace keys {
namespace {

std::string numbered(const char* format, int n) {
    // The longest name needs 36 bytes: 24 letters, up to 11 characters for the number and the
    // closing null. A format that outgrows the buffer would be cut short.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

} // namespace

std::string V4VC_PlayVideo(int item) {
    return numbered("V4VC_PlayVideo%d", item);
}
std::string isWebPosterLoadedInCache(int poster) {
    return numbered("isWebPosterLoadedInCache%d", poster);
}
std::string webPosterGameLink(int poster) {
    return numbered("webPosterGameLink%d", poster);
}

} // namespace keys
