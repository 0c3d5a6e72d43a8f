/*
 * Keeps one texture per key and shares it with all who ask. Each addImage() looks the key up
 * first, makes a texture that can produce its pixels again, offers it to the atlas and stores it;
 * failures return before anything is stored. The two that take encoded pictures read only the
 * header here and leave the pixels to the loader.
 */
#include "engine/render/TextureCache.h"

#include "engine/render/PictureHeader.h"
#include "engine/render/PictureLoader.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <optional>
#include <utility>
#include <vector>

namespace engine {
namespace {

constexpr const char* kTag = "TextureCache";

} // namespace

TextureCache& TextureCache::get() {
    static TextureCache cache;
    return cache;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& path) {
    std::string full = Files::get().fullPath(path);
    if (full.empty()) {
        log(kTag, "picture %s not found", path.c_str());
        return nullptr;
    }
    if (auto it = textures_.find(full); it != textures_.end())
        return it->second;
    auto size = usableSize(pictureSizeOfFile(full), full, kMaxPictureBytes);
    if (!size)
        return nullptr;
    // The source captures the resolved path by value, since it may run long after this call.
    auto texture =
        std::make_shared<Texture>(static_cast<int>(size->width), static_cast<int>(size->height),
                                  PictureLoader::get().load(full), [full] { return Image::fromFile(full); });
    // A false result needs no handling: the picture then keeps a GL texture of its own.
    atlas_.place(*texture);
    textures_.emplace(full, texture);
    return texture;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& key, std::span<const uint8_t> bytes,
                                                size_t maxBytes) {
    if (auto it = textures_.find(key); it != textures_.end())
        return it->second;
    auto size = usableSize(pictureSize(bytes), key, maxBytes);
    if (!size)
        return nullptr;
    // The encoded bytes are far smaller than the decoded picture.
    auto encoded = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    // The loader and the source share one copy of the bytes, so the caller's span need not outlive
    // this call.
    auto texture = std::make_shared<Texture>(
        static_cast<int>(size->width), static_cast<int>(size->height),
        PictureLoader::get().load(encoded, key, maxBytes),
        [encoded, key, maxBytes] { return Image::fromBytes(*encoded, key, maxBytes); });
    atlas_.place(*texture);
    textures_.emplace(key, texture);
    return texture;
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& key, Image decoded,
                                                Texture::Source again) {
    // The first picture under a key wins; `decoded` is then dropped unused.
    if (auto it = textures_.find(key); it != textures_.end())
        return it->second;
    if (decoded.empty())
        return nullptr;
    auto texture = std::make_shared<Texture>(std::move(decoded), std::move(again));
    atlas_.place(*texture);
    textures_.emplace(key, texture);
    return texture;
}

std::shared_ptr<Texture> TextureCache::textureForKey(const std::string& key) const {
    if (auto it = textures_.find(key); it != textures_.end())
        return it->second;
    std::string full = Files::get().fullPath(key);
    // An unresolved path gives an empty string, which must not count as a key.
    if (auto it = textures_.find(full); !full.empty() && it != textures_.end())
        return it->second;
    return nullptr;
}

// Erasing comes first, so that repack() finds the pages that lost pictures. white_ is not in the
// map and stays.
void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
    atlas_.repack();
}

void TextureCache::removeAllTextures() {
    // Textures that nodes still hold live on, but the cache no longer finds them: asking for such
    // a key again makes a second texture.
    textures_.clear();
}

const std::shared_ptr<Texture>& TextureCache::white() {
    if (!white_) {
        white_ = std::make_shared<Texture>(Image(1, 1, {255, 255, 255, 255}));
        atlas_.place(*white_);
    }
    return white_;
}

} // namespace engine
