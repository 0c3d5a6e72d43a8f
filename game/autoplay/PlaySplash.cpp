#include "engine/input/Listeners.h"
#include "engine/nodes/Sprite.h"
#include "game/autoplay/Play.h"
#include "game/autoplay/Players.h"
#include "game/screens/Splash.h"

namespace {

// The loading overlay takes 10 s, the play button 3.2 s more to come alive.
constexpr double kPlayReadyLimit = 20;

engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Rect box = node.boundingBox();
    return {box.midX(), box.midY()};
}

} // namespace

// The title screen: wait for the play button to come alive, look, and tap it.
void playSplash(Play& play, engine::Node& layer) {
    auto& splash = static_cast<Splash&>(layer);
    play.waitUntil(
            "the play button coming alive",
            [&splash] { return splash.playEnabled && splash.touchListener->isEnabled(); }, kPlayReadyLimit)
        .wait(0.5)
        .shot("title")
        .tap([&splash] { return centreOf(*splash.play); });
}
