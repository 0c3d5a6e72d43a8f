#pragma once

#include "tests/support/GameTest.h"

#include "engine/core/Layer.h"
#include "engine/input/Listeners.h"
#include "game/popups/RingAlertExtra.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The smallest screen that opens pop-ups the way the game's screens do: it switches its own
// touch off, opens the variant over itself, and its per-frame check takes RingIndex back.
class PopupScreen : public engine::Layer {
public:
    static std::shared_ptr<PopupScreen> create();

    RingAlertExtra* open(int variant);
    bool hasPopup() const;

    std::shared_ptr<engine::TouchAllAtOnceListener> touch;
    // Every RingIndex the check took, in order.
    std::vector<int> results;

private:
    void checkSchedule();
};

class PopupTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh running screen (it runs from the next frame).
    PopupScreen* openScreen();
    // Back to no running scene, no recorded calls; for the next case of a table.
    void resetScreens();

    // Where a node's centre lies on the screen.
    static engine::Vec2 worldOf(const engine::Node* node);
    // Taps the pop-up's button of that picture.
    void tapItem(RingAlertExtra* popup, const std::string& picture);
    // How many title screens ScreenManager built.
    static int titleScreensBuilt();
};

} // namespace testsupport
