#pragma once

#include "engine/core/Math.h"
#include "engine/nodes/SkeletonAtlas.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A JSON skeleton file's contents, as assets/README.md describes them, posed against its atlas
// (SkeletonAtlas.h). Lengths are multiplied by the skeleton scale when read.

// A bone's transform relative to its parent: translate, then rotate (degrees, counter-clockwise),
// then scale.
struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;

    Affine local() const;
};

struct SkeletonBone {
    std::string name;
    // Always an earlier bone, so that walking the bones in order meets parents first. -1: a root.
    int parent = -1;
    BonePose setup;
    float length = 0;
};

// A picture from the atlas placed in its bone's space, centred on (x, y).
struct SkeletonAttachment {
    std::string name;
    int region = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;

    // The attachment's own placement in its bone's space.
    Affine local() const;
};

struct SkeletonSlot {
    std::string name;
    int bone = 0;
    Color4F color;
    std::vector<SkeletonAttachment> attachments;
    // The attachment shown in the setup pose; -1 shows nothing.
    int setupAttachment = -1;

    int findAttachment(std::string_view name) const;
};

enum class BoneProperty { Rotate, Translate, Scale };

// Keys at ascending times in seconds; values between keys are linear, outside them the nearest
// key holds. Rotate keys use only `a`.
struct BoneTimeline {
    struct Key {
        float time = 0;
        float a = 0, b = 0;
    };
    int bone = 0;
    BoneProperty property = BoneProperty::Rotate;
    std::vector<Key> keys;
};

// Which attachment a slot shows from each key's time on (no blending between pictures); before
// the first key the slot shows its setup attachment.
struct AttachmentTimeline {
    struct Key {
        float time = 0;
        int attachment = -1;
    };
    int slot = 0;
    std::vector<Key> keys;
};

struct SkeletonAnimation {
    std::string name;
    // The time of the last key of any timeline.
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<AttachmentTimeline> slots;
};

struct SkeletonData {
    std::vector<SkeletonBone> bones;
    std::vector<SkeletonSlot> slots;
    std::vector<SkeletonAnimation> animations;
    SkeletonAtlas atlas;
    float scale = 1;

    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    const SkeletonAnimation* findAnimation(std::string_view name) const;

    // The pose at `time` into `animation` (null: the setup pose), into vectors sized to the bones
    // and slots. Looping wraps the time by the duration; otherwise the last keys hold.
    void pose(const SkeletonAnimation* animation, float time, bool loop, std::vector<BonePose>& local,
              std::vector<int>& attachments) const;
    // Each bone's transform into the skeleton's space, parents first.
    void worldTransforms(const std::vector<BonePose>& local, std::vector<Affine>& world) const;
};

// Parses the JSON skeleton against its atlas; nothing (logged, naming `what`) when anything in
// it is missing, of the wrong type or names what does not exist.
std::optional<SkeletonData> parseSkeletonData(std::string_view json, SkeletonAtlas atlas, float scale,
                                              const std::string& what = "skeleton");

} // namespace engine
