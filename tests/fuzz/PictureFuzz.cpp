// Picture bytes as a download or a damaged file brings them, at the downloads' limit.
#include "engine/render/Image.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::Image image =
        engine::Image::fromBytes({data, size}, "fuzz", engine::kMaxDownloadedPictureBytes);
    if (!image.empty() && image.pixels().size() != static_cast<size_t>(image.width()) * image.height() * 4)
        std::abort();
    return 0;
}
