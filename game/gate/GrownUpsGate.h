#pragma once

#include "engine/core/Layer.h"
#include "engine/input/Listeners.h"
#include "engine/nodes/Label.h"

#include <array>
#include <functional>
#include <memory>

// The grown-ups' gate over the running scene: hold the button for kHoldSeconds while a number
// is written in words, then tap that number among kChoices digits. The right digit closes it
// and lets the way out go; a wrong digit or cancel closes it and opens nothing.
class GrownUpsGate : public engine::Layer {
public:
    static constexpr float kHoldSeconds = 3.0f;
    static constexpr int kChoices = 4;
    static constexpr int kHighestNumber = 9;
    // Above every screen and pop-up, so its touches are heard first.
    static constexpr float kGlobalZ = 100.0f;

    // Null when no scene runs: the way out is then dropped.
    static GrownUpsGate* open(std::function<void()> pass);

    // The number asked for (1 to kHighestNumber) and the digits offered once the hold is done.
    int answer = 0;
    std::array<int, kChoices> digits{};
    std::shared_ptr<engine::LayerColor> holdButton, cancelButton;
    std::array<std::shared_ptr<engine::LayerColor>, kChoices> digitButtons;
    std::shared_ptr<engine::Label> word;
    float held = 0;

    ~GrownUpsGate() override;

private:
    void build();
    void tick(float dt);
    bool onTouchBegan(engine::Touch& touch);
    void showDigits();
    void close(bool answered);

    std::function<void()> pass_;
    std::shared_ptr<engine::TouchOneByOneListener> listener_;
    bool holding_ = false;
    bool closed_ = false;
    bool pausedBefore_ = false;
};

// Hands the gate to app's way out (setGateOpener); called once at start.
void installGrownUpsGate();
