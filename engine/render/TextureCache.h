#pragma once

#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

namespace engine {

// Each picture is decoded once and shared by every node that shows it. Main thread only: the
// decoding itself runs on the picture loader, and the texture waits for it at its first draw.
// Pictures up to kMaxAtlasPictureSide a side, downloaded ones too, lie on shared pages
// (TextureAtlas.h), so that a screen's sprites go out in few draw calls.
class TextureCache {
public:
    static TextureCache& get();

    // A picture file, keyed by its resolved path so that two spellings of one file share it. Its
    // size is read from the file's header at once, its pixels decode on the picture loader.
    // Null (and a log line) when the file is missing or its header is no picture's, or too big;
    // a failure is not kept, the next call tries again.
    std::shared_ptr<Texture> addImage(const std::string& path);
    // A picture from memory (a download) under a key of the caller's, decoded as a file is; a key
    // already present keeps its texture. Held to the limit of downloaded pictures unless told
    // otherwise.
    std::shared_ptr<Texture> addImage(const std::string& key, std::span<const uint8_t> bytes,
                                      size_t maxBytes = kMaxDownloadedPictureBytes);
    // A picture decoded elsewhere (a download, on the network's thread) under a key of the
    // caller's; `again` makes it again after a lost context. Null for an empty picture.
    std::shared_ptr<Texture> addImage(const std::string& key, Image decoded, Texture::Source again);
    // By key or by a path that resolves to one; null when absent.
    std::shared_ptr<Texture> textureForKey(const std::string& key) const;

    // Drops the textures no node holds any more (the cache is their only owner), then moves the
    // pictures still held on pages that have lost any to the open page, so those pages go.
    void removeUnusedTextures();
    // Pictures asked for from now on start pages of their own: a screen about to be built does
    // not fill the pages of the screen it replaces (those go once that screen has gone).
    void sealPages() { atlas_.seal(); }
    const TextureAtlas& atlas() const { return atlas_; }
    // GL bytes of every picture alive, in the cache or not: pages and textures of their own.
    size_t bytesAlive() const { return atlas_.bytes() + Texture::bytesAlone(); }
    void removeAllTextures();
    size_t count() const { return textures_.size(); }

    // 1 x 1 opaque white: solid colours are drawn with it, tinted, so they batch with nothing
    // special.
    const std::shared_ptr<Texture>& white();

private:
    TextureCache() = default;

    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::shared_ptr<Texture> white_;
    TextureAtlas atlas_;
};

} // namespace engine
