#pragma once

#include "engine/core/Node.h"
#include "engine/nodes/SkeletonData.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A skeletal animation from a JSON skeleton and its atlas (assets/README.md). The skeleton's
// origin sits at the node's position; it plays one animation at a time on track 0 and draws its
// slots in order as one batch. Files that are missing or malformed give an empty node.
class Skeleton : public Node {
public:
    static std::shared_ptr<Skeleton> create(const std::string& jsonFile, const std::string& atlasFile,
                                            float scale = 1);

    // Use create(); public for make_shared. Without data the node is empty.
    Skeleton(std::shared_ptr<const SkeletonData> data, std::shared_ptr<Texture> page);

    bool isLoaded() const { return data_ != nullptr; }
    const SkeletonData* data() const { return data_.get(); }
    float skeletonScale() const { return data_ ? data_->scale : 1; }

    // Starts `name` from its beginning. Only track 0 exists. An unknown name (or another track)
    // is logged and changes nothing; the return says whether the animation started.
    bool setAnimation(int track, const std::string& name, bool loop);
    // Empty while none has been set.
    const std::string& currentAnimation() const;
    bool isLooping() const { return loop_; }
    // Seconds into the current animation, wrapped when it loops and held at its end when not.
    float animationTime() const;
    // True once an animation that does not loop has reached its end.
    bool isAnimationComplete() const;

    // One step of the animation clock; the per-frame schedule calls it with the frame's time.
    void update(float dt);

    // The bone's transform in the node's space, for the current pose; nothing for an unknown bone.
    std::optional<Affine> boneTransform(const std::string& bone) const;
    // The attachment the slot shows now; empty when it shows none or the slot is unknown.
    std::string slotAttachment(const std::string& slot) const;

    void onEnter() override;
    void draw(Renderer& renderer, const Affine& world, float opacity) override;

private:
    void applyPose();

    std::shared_ptr<const SkeletonData> data_;
    std::shared_ptr<Texture> page_;
    const SkeletonAnimation* animation_ = nullptr;
    bool loop_ = false;
    float time_ = 0;
    // Sized to the bones and slots up front, so that frames never allocate.
    std::vector<BonePose> local_;
    std::vector<Affine> world_;
    std::vector<int> attachments_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

} // namespace engine
