#pragma once

#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace engine {

// Each picture is decoded once and shared by every node that shows it. Main thread only.
class TextureCache {
public:
    static TextureCache& get();

    // A picture file, keyed by its resolved path so that two spellings of one file share it.
    // Null (and a log line) when the file is missing or does not decode; a failure is not kept,
    // the next call tries again.
    std::shared_ptr<Texture> addImage(const std::string& path);
    // A picture from memory (a download) under a key of the caller's; a key already present
    // keeps its texture. Held to the limit of downloaded pictures unless told otherwise.
    std::shared_ptr<Texture> addImage(const std::string& key, std::span<const uint8_t> bytes,
                                      size_t maxBytes = kMaxDownloadedPictureBytes);
    // By key or by a path that resolves to one; null when absent.
    std::shared_ptr<Texture> textureForKey(const std::string& key) const;

    // Drops the textures no node holds any more (the cache is their only owner).
    void removeUnusedTextures();
    void removeAllTextures();
    size_t count() const { return textures_.size(); }

    // 1 x 1 opaque white: solid colours are drawn with it, tinted, so they batch with nothing
    // special.
    const std::shared_ptr<Texture>& white();

private:
    TextureCache() = default;

    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::shared_ptr<Texture> white_;
};

} // namespace engine
