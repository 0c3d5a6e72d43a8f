#include "engine/core/Director.h"
#include "engine/input/Listeners.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "game/autoplay/Play.h"
#include "game/autoplay/Players.h"
#include "game/promo/RingAlert.h"
#include "game/screens/LastScreen.h"

namespace {

// The frame spins for half a second; the saved poster may come a second after the screen opens.
constexpr double kSettledLimit = 5;
// The save button's pulse, 0.4 s, outlasts the two frames before the host copies the picture.
constexpr double kSavedLimit = 3;
// By this long after its moment a poster is there, if one comes.
constexpr double kPosterLate = 0.2;

engine::Vec2 worldCentreOf(const engine::Node& node) {
    const engine::Size size = node.contentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

RingAlert* posterOver(LastScreen& screen) {
    return dynamic_cast<RingAlert*>(screen.getChildByTag(RingAlert::kTag));
}

} // namespace

// The final photo screen: let the frame settle, send away the saved poster if one came, look,
// save the photograph to the gallery, look again, and end the run there.
void playLastScreen(Play& play, engine::Node& layer) {
    auto& screen = static_cast<LastScreen&>(layer);
    const double openedAt = engine::Director::get().time();
    play.waitUntil(
            "the frame in place and the poster's moment past",
            [&screen, openedAt] {
                const RingAlert* poster = posterOver(screen);
                const bool posterStill =
                    !poster || !poster->poster || poster->poster->numberOfRunningActions() == 0;
                return screen.frame->numberOfRunningActions() == 0 && posterStill &&
                       engine::Director::get().time() - openedAt > LastScreen::kPosterDelay + kPosterLate;
            },
            kSettledLimit)
        // A tap on the poster's close button, or on the photograph, which only notes it.
        .tap([&screen] {
            RingAlert* poster = posterOver(screen);
            return poster && poster->closeButton ? worldCentreOf(*poster->closeButton)
                                                 : worldCentreOf(*screen.frame);
        })
        .waitUntil(
            "the poster gone and touch back",
            [&screen] { return !posterOver(screen) && screen.menu->isEnabled(); }, kSettledLimit)
        .shot("last-screen")
        .tap([&screen] { return worldCentreOf(*screen.saveButton); })
        .waitUntil(
            "the photograph saved", [&screen] { return screen.saveButton->numberOfRunningActions() == 0; },
            kSavedLimit)
        .wait(0.1)
        .shot("last-screen-saved")
        .finish("the photograph saved to the gallery");
}
