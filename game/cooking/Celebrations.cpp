/*
 * Starts a success burst at once: the sound, then a particle effect under the given parent, then
 * praise if the kind asks for it.
 */
#include "game/cooking/Celebrations.h"

#include "engine/audio/AudioEngine.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/system/Random.h"
#include "game/frame/SceneFrame.h"

#include <iterator>

namespace cooking {

const char* fireworkFor(unsigned draw) {
    // The unsigned remainder stays within the table: a draw of 7 gives index 2, "fW_2.plist".
    return kFireworkFiles[draw % std::size(kFireworkFiles)];
}

engine::ParticleSystem* celebrate(SceneFrame& step, const Celebration& kind, engine::Node* parent,
                                  engine::Vec2 position) {
    engine::audio().playEffect(kCelebrationSound);
    // Only firework kinds consume a random number.
    const char* file = kind.fireworks ? fireworkFor(engine::random32()) : kind.effect;
    auto* effect = parent->addChild(engine::ParticleSystem::create(file));
    effect->setPosition(position);
    if (kind.onTop)
        effect->setGlobalZOrder(1);
    if (kind.praise)
        step.onFeedBackSound();
    return effect;
}

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->contentSize();
    // The node's position plays no part: 200 by 100 gives (100, 50).
    return {size.width / 2, size.height / 2};
}

} // namespace cooking
