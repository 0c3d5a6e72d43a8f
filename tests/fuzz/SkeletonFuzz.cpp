// Skeleton files: an atlas, a line "---", then the skeleton's JSON.
#include "engine/nodes/SkeletonData.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The separator is five characters with its line breaks, hence split + 5 below. Without one,
    // the whole input is the JSON and the atlas text is empty.
    const size_t split = input.find("\n---\n");
    const std::string_view atlasText =
        split == std::string_view::npos ? std::string_view() : input.substr(0, split);
    const std::string_view json = split == std::string_view::npos ? input : input.substr(split + 5);
    auto atlas = engine::parseSkeletonAtlas(atlasText, "fuzz");
    // A refused atlas is replaced by an empty one, so the JSON is still parsed.
    engine::parseSkeletonData(json, atlas ? std::move(*atlas) : engine::SkeletonAtlas{}, 0.5f, "fuzz");
    return 0;
}
