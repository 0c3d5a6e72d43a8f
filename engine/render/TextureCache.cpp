#include "engine/render/TextureCache.h"

#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <vector>

namespace engine {

TextureCache& TextureCache::get() {
    static TextureCache cache;
    return cache;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& path) {
    std::string full = Files::get().fullPath(path);
    if (full.empty()) {
        log("TextureCache", "picture %s not found", path.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(full); it != textures_.end())
        return it->second;
    Image image = Image::fromFile(full);
    if (image.empty())
        return nullptr;
    auto texture = std::make_shared<Texture>(std::move(image), [full] { return Image::fromFile(full); });
    textures_.emplace(full, texture);
    return texture;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& key, std::span<const uint8_t> bytes,
                                                size_t maxBytes) {
    if (auto it = textures_.find(key); it != textures_.end())
        return it->second;
    Image image = Image::fromBytes(bytes, key, maxBytes);
    if (image.empty())
        return nullptr;
    // The encoded bytes are far smaller than the decoded picture.
    auto encoded = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
    auto texture = std::make_shared<Texture>(std::move(image),
                                             [encoded, key] { return Image::fromBytes(*encoded, key); });
    textures_.emplace(key, texture);
    return texture;
}

std::shared_ptr<Texture> TextureCache::textureForKey(const std::string& key) const {
    if (auto it = textures_.find(key); it != textures_.end())
        return it->second;
    std::string full = Files::get().fullPath(key);
    if (auto it = textures_.find(full); !full.empty() && it != textures_.end())
        return it->second;
    return nullptr;
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

const std::shared_ptr<Texture>& TextureCache::white() {
    if (!white_)
        white_ = std::make_shared<Texture>(Image(1, 1, {255, 255, 255, 255}));
    return white_;
}

} // namespace engine
