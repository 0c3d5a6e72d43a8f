/*
 * Plays one animation at a time on a skeleton and draws its visible slots as one batch from a
 * single page texture. create reads the atlas and then the skeleton data; if either fails, the
 * result is a skeleton without data that cannot play or draw. setAnimation and the per-frame
 * update set the clock and call applyPose, which refills the bone transforms and the slots'
 * attachments. draw, boneTransform and slotAttachment only read that last pose.
 */
#include "engine/nodes/Skeleton.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <algorithm>

namespace engine {
namespace {

constexpr const char* kTag = "Skeleton";

// The page picture beside the atlas wins over one of the same name elsewhere on the search path.
std::shared_ptr<Texture> loadPage(const SkeletonAtlas& atlas, const std::string& atlasFile) {
    // The bare page name is the fallback, used when the atlas' path has no folder or its folder
    // has no such picture.
    std::string path = atlas.page;
    size_t slash = atlasFile.find_last_of('/');
    if (slash != std::string::npos && Files::get().exists(atlasFile.substr(0, slash + 1) + atlas.page))
        path = atlasFile.substr(0, slash + 1) + atlas.page;
    auto page = TextureCache::get().addImage(path);
    if (!page) {
        log(kTag, "%s: page %s missing; nothing is drawn", atlasFile.c_str(), atlas.page.c_str());
        return nullptr;
    }
    if (atlas.pageWidth > 0 && (page->width() != atlas.pageWidth || page->height() != atlas.pageHeight))
        log(kTag, "%s: page %s is %dx%d, the atlas says %dx%d; regions are cut by the atlas' pixels",
            atlasFile.c_str(), atlas.page.c_str(), page->width(), page->height(), atlas.pageWidth,
            atlas.pageHeight);
    return page;
}

} // namespace

// The result is never null. The atlas comes first because the skeleton data takes it over. A
// missing page is no reason for an empty skeleton: animations still run and bones can still be
// asked for, and only draw has nothing to do.
std::shared_ptr<Skeleton> Skeleton::create(const std::string& jsonFile, const std::string& atlasFile,
                                           float scale) {
    auto empty = [] { return std::make_shared<Skeleton>(nullptr, nullptr); };
    auto atlasText = Files::get().readText(atlasFile);
    if (!atlasText) {
        log(kTag, "%s not found", atlasFile.c_str());
        return empty();
    }
    auto atlas = parseSkeletonAtlas(*atlasText, atlasFile);
    if (!atlas)
        return empty();
    auto json = Files::get().readText(jsonFile);
    if (!json) {
        log(kTag, "%s not found", jsonFile.c_str());
        return empty();
    }
    auto data = parseSkeletonData(*json, std::move(*atlas), scale, jsonFile);
    if (!data)
        return empty();
    // Must come before the next statement, which moves the data, and the atlas in it, away.
    auto page = loadPage(data->atlas, atlasFile);
    return std::make_shared<Skeleton>(std::make_shared<const SkeletonData>(std::move(*data)),
                                      std::move(page));
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data, std::shared_ptr<Texture> page)
    : data_(std::move(data)), page_(std::move(page)) {
    if (!data_)
        return;
    size_t slots = data_->slots.size();
    local_.resize(data_->bones.size());
    world_.resize(data_->bones.size());
    attachments_.resize(slots);
    vertices_.resize(slots * 4);
    // The buffers are sized for every slot being shown, so draw needs no allocation. The indices
    // do not depend on the pose and are built just once.
    indices_ = quadIndices(slots);
    // Poses the bones without an animation, so that drawing and lookups have transforms to read
    // before anything has been played.
    applyPose();
}

bool Skeleton::setAnimation(int track, const std::string& name, bool loop) {
    if (!data_) {
        log(kTag, "no skeleton to play %s on", name.c_str());
        return false;
    }
    if (track != 0) {
        log(kTag, "track %d: only track 0 plays; %s not started", track, name.c_str());
        return false;
    }
    const SkeletonAnimation* animation = data_->findAnimation(name);
    if (!animation) {
        log(kTag, "no animation %s; the pose stays", name.c_str());
        return false;
    }
    animation_ = animation;
    loop_ = loop;
    // Playing the current animation again restarts it. The pose is applied at once, so the first
    // frame shows without waiting for an update.
    time_ = 0;
    applyPose();
    return true;
}

const std::string& Skeleton::currentAnimation() const {
    // The function returns a reference, so the empty name needs an object that outlives the call.
    static const std::string none;
    return animation_ ? animation_->name : none;
}

float Skeleton::animationTime() const {
    if (!animation_)
        return 0;
    // A loop without length is held at 0, since fmod by zero gives NaN. A single run is cut at its
    // end instead: with a duration of 2, a clock at 2.5 reads as 2.
    if (loop_)
        return animation_->duration > 0 ? std::fmod(time_, animation_->duration) : 0;
    return std::min(time_, animation_->duration);
}

bool Skeleton::isAnimationComplete() const {
    // The clock of a single run is not wrapped, so this stays true once the end is reached, until
    // another animation starts. A loop never completes.
    return animation_ && !loop_ && time_ >= animation_->duration;
}

void Skeleton::update(float dt) {
    if (!animation_)
        return;
    time_ += dt;
    // A long loop would lose float precision if the clock ran on; one duration is all it needs.
    if (loop_ && animation_->duration > 0 && time_ >= animation_->duration)
        time_ = std::fmod(time_, animation_->duration);
    applyPose();
}

// Needs data_. The constructor and setAnimation check it, and update relies on animation_ being
// set only when there is data. The local transforms come first because the world transforms are
// computed from them.
void Skeleton::applyPose() {
    data_->pose(animation_, time_, loop_, local_, attachments_);
    data_->worldTransforms(local_, world_);
}

// The transform is in the skeleton's own space, without the node's: draw puts the node's world
// transform in front of it.
std::optional<Affine> Skeleton::boneTransform(const std::string& bone) const {
    int i = data_ ? data_->findBone(bone) : -1;
    if (i < 0)
        return std::nullopt;
    return world_[static_cast<size_t>(i)];
}

// attachments_ holds, for each slot, an index into that slot's own attachment list, negative when
// it shows nothing. An unknown slot and one that shows nothing both give an empty name.
std::string Skeleton::slotAttachment(const std::string& slot) const {
    int i = data_ ? data_->findSlot(slot) : -1;
    if (i < 0 || attachments_[static_cast<size_t>(i)] < 0)
        return {};
    return data_->slots[static_cast<size_t>(i)]
        .attachments[static_cast<size_t>(attachments_[static_cast<size_t>(i)])]
        .name;
}

void Skeleton::onEnter() {
    Node::onEnter();
    // Scheduled here, not at creation: the scheduler holds nodes through weak references, which
    // exist only once a shared_ptr owns this node.
    schedule([this](float dt) { update(dt); }, "skeleton");
}

void Skeleton::draw(Renderer& renderer, const Affine& world, float opacity) {
    if (!data_ || !page_ || page_->empty())
        return;
    auto pageW = static_cast<float>(page_->width());
    auto pageH = static_cast<float>(page_->height());
    bool premultiplied = page_->premultipliedAlpha();
    Color3B tint = color();
    size_t quads = 0;
    // Hidden slots leave no gap: quads counts what has been written, so the vertices stay packed
    // from the front, in slot order, as the shared indices expect.
    for (size_t i = 0; i < data_->slots.size(); ++i) {
        int shown = attachments_[i];
        if (shown < 0)
            continue;
        const SkeletonSlot& slot = data_->slots[i];
        const SkeletonAttachment& a = slot.attachments[static_cast<size_t>(shown)];
        const SkeletonRegion& r = data_->atlas.regions[static_cast<size_t>(a.region)];
        // Atlas pixels count from the page's top; so do a picture's rows.
        float u0 = static_cast<float>(r.x) / pageW, u1 = static_cast<float>(r.x + r.width) / pageW;
        float vTop = static_cast<float>(r.y) / pageH, vBottom = static_cast<float>(r.y + r.height) / pageH;
        // For a region at y 10 with height 20 on a page 100 high, 0.1 and 0.3 become 0.9 and 0.7.
        if (page_->rowsFromBottom())
            vTop = 1 - vTop, vBottom = 1 - vBottom;
        // Adding 0.5 rounds where the cast alone would cut off: 255 * 0.3 = 76.5 becomes 77, not
        // 76.
        Color3B slotTint{static_cast<uint8_t>(tint.r * slot.color.r + 0.5f),
                         static_cast<uint8_t>(tint.g * slot.color.g + 0.5f),
                         static_cast<uint8_t>(tint.b * slot.color.b + 0.5f)};
        VertexColor vc = vertexColor(slotTint, opacity * slot.color.a, premultiplied);
        // Read from the right: the attachment's place on its bone, the bone's in the skeleton,
        // then the node's in the drawing space.
        Affine m = world * world_[static_cast<size_t>(slot.bone)] * a.local();
        // The rectangle is centred on the attachment's origin, and its lower corner takes vBottom
        // because the rows count downwards.
        Quad q =
            Quad::make(m, {-a.width / 2, -a.height / 2, a.width, a.height}, {u0, vBottom}, {u1, vTop}, vc);
        std::copy(std::begin(q.v), std::end(q.v), vertices_.begin() + static_cast<std::ptrdiff_t>(quads * 4));
        ++quads;
    }
    if (quads == 0)
        return;
    // Only the quads written in this call are passed on; vertices further back may be left over
    // from an earlier frame.
    renderer.submitTriangles(globalZOrder(), *page_, std::span<const Vertex>(vertices_.data(), quads * 4),
                             std::span<const uint16_t>(indices_.data(), quads * 6));
}

} // namespace engine
