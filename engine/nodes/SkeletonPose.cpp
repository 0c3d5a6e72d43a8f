#include "engine/nodes/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Posing a skeleton: sampling an animation's timelines at a time, and the bones' transforms.
namespace engine {
namespace {

// Seconds: far below a frame, far above the drift of summed 1/60 s steps.
constexpr float kKeySlack = 1e-4f;

Affine placement(float x, float y, float degrees, float sx, float sy) {
    float rad = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    return {c * sx, s * sx, -s * sy, c * sy, x, y};
}

// The index of the last key at or before `time`; 0 when all come after it.
template <class Key>
size_t keyBefore(const std::vector<Key>& keys, float time) {
    auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
}

// The value of a timeline at `time`: linear between the keys around it, the nearest key outside.
std::pair<float, float> sample(const BoneTimeline& timeline, float time) {
    const auto& keys = timeline.keys;
    size_t i = keyBefore(keys, time);
    if (time <= keys[i].time || i + 1 == keys.size())
        return {keys[i].a, keys[i].b};
    const auto& k0 = keys[i];
    const auto& k1 = keys[i + 1];
    float alpha = (time - k0.time) / (k1.time - k0.time);
    return {k0.a + (k1.a - k0.a) * alpha, k0.b + (k1.b - k0.b) * alpha};
}
} // namespace

Affine BonePose::local() const {
    return placement(x, y, rotation, scaleX, scaleY);
}

Affine SkeletonAttachment::local() const {
    return placement(x, y, rotation, scaleX, scaleY);
}
void SkeletonData::pose(const SkeletonAnimation* animation, float time, bool loop,
                        std::vector<BonePose>& local, std::vector<int>& attachments) const {
    for (size_t i = 0; i < bones.size(); ++i)
        local[i] = bones[i].setup;
    for (size_t i = 0; i < slots.size(); ++i)
        attachments[i] = slots[i].setupAttachment;
    if (!animation)
        return;
    if (loop && animation->duration > 0)
        time = std::fmod(time, animation->duration);
    else
        time = std::min(time, animation->duration);
    for (const auto& timeline : animation->bones) {
        auto [a, b] = sample(timeline, time);
        BonePose& pose = local[static_cast<size_t>(timeline.bone)];
        const BonePose& setup = bones[static_cast<size_t>(timeline.bone)].setup;
        switch (timeline.property) {
        case BoneProperty::Rotate:
            pose.rotation = setup.rotation + a;
            break;
        case BoneProperty::Translate:
            pose.x = setup.x + a;
            pose.y = setup.y + b;
            break;
        case BoneProperty::Scale:
            pose.scaleX = setup.scaleX * a;
            pose.scaleY = setup.scaleY * b;
            break;
        }
    }
    // Pictures switch at their key's time even when a sum of frame times lands a hair short of it;
    // before a slot's first key its setup picture stays.
    const float switchTime = time + kKeySlack;
    for (const auto& timeline : animation->slots)
        if (switchTime >= timeline.keys.front().time)
            attachments[static_cast<size_t>(timeline.slot)] =
                timeline.keys[keyBefore(timeline.keys, switchTime)].attachment;
}

void SkeletonData::worldTransforms(const std::vector<BonePose>& local, std::vector<Affine>& world) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        Affine own = local[i].local();
        int parent = bones[i].parent;
        world[i] = parent < 0 ? own : world[static_cast<size_t>(parent)] * own;
    }
}
} // namespace engine
