/*
 * Asks for two things before it runs a callback: holding a button for kHoldSeconds, then tapping
 * the digit that matches a number written as a word. open() builds the gate over the running
 * scene, tick() counts the hold and uncovers the digits, and onTouchBegan sends taps to close().
 * The director must run while the gate is shown so that the hold can count, and close() restores
 * an earlier pause. The callback runs only after a right answer; cancel and a wrong digit just
 * close the gate.
 */
#include "game/gate/GrownUpsGate.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/system/Random.h"
#include "game/app/DesignSpace.h"
#include "game/app/Gate.h"

#include <string>

using engine::Director;
using engine::LayerColor;

namespace {

constexpr const char* kWords[GrownUpsGate::kHighestNumber] = {"one", "two",   "three", "four", "five",
                                                              "six", "seven", "eight", "nine"};
// The digits offered besides the answer lie this far apart (mod kHighestNumber), so all differ.
constexpr int kDigitSpacing = 2;

constexpr int kDimmerOpacity = 200;
constexpr int kButtonOpacity = 255;
constexpr float kTextSize = 40.0f;
constexpr engine::Color3B kDim{0, 0, 0};
constexpr engine::Color3B kHoldColor{90, 160, 90};
constexpr engine::Color3B kCancelColor{170, 80, 80};
constexpr engine::Color3B kDigitColor{80, 110, 170};

// Design-space boxes (x, y of the lower-left corner, width, height) on the 768x1024 board.
struct Box {
    // The layout is symmetric on the 768 wide board: the hold box leaves 234 on both sides, and
    // the digit boxes leave 84 at each end with gaps of 40.
    float x, y, w, h;
};
constexpr Box kHoldBox{234, 520, 300, 110};
constexpr Box kCancelBox{284, 200, 200, 80};
// Only the point is used here; the word has no box of its own.
constexpr Box kWordAt{384, 740, 0, 0};
constexpr Box kDigitBoxes[GrownUpsGate::kChoices] = {
    {84, 360, 120, 110}, {244, 360, 120, 110}, {404, 360, 120, 110}, {564, 360, 120, 110}};

std::shared_ptr<LayerColor> addBox(engine::Node& parent, const DesignSpace& design, const Box& box,
                                   engine::Color3B color, const std::string& text) {
    // The box stretches with both screen axes, but the text uses scaleMin so that its letters keep
    // their shape.
    auto button = LayerColor::create(color, kButtonOpacity, {box.w * design.scaleX, box.h * design.scaleY});
    button->setPosition(design.screen(box.x, box.y));
    parent.addChild(button);
    auto label = engine::Label::create(text, engine::Label::kFallbackFont, kTextSize * design.scaleMin);
    // The label is the button's child, so its place is half the button's size and not a screen
    // point.
    label->setPosition({box.w * design.scaleX / 2, box.h * design.scaleY / 2});
    button->addChild(label);
    return button;
}

// The pop-ups under it draw above the scene by their global z: the gate's pieces lie above all.
void liftAbove(engine::Node& node) {
    node.setGlobalZOrder(GrownUpsGate::kGlobalZ);
    for (const auto& child : node.children())
        liftAbove(*child);
}

bool hits(const std::shared_ptr<LayerColor>& button, engine::Vec2 world) {
    // Hidden buttons never count as hit. That keeps the digits out of reach until the hold is
    // done, and the hold button after it.
    return button && button->isVisible() && button->boundingBox().containsPoint(world);
}

} // namespace

GrownUpsGate* GrownUpsGate::open(std::function<void()> pass) {
    engine::Scene* scene = Director::get().runningScene();
    // With no running scene there is nowhere to show the gate: the result is null and pass is
    // dropped without being called.
    if (!scene)
        return nullptr;
    auto gate = std::make_shared<GrownUpsGate>();
    gate->pass_ = std::move(pass);
    // build() uses weak_from_this, which works only once a shared_ptr owns the gate, so it can't
    // be called from the constructor.
    gate->build();
    return scene->addChild(gate);
}

GrownUpsGate::~GrownUpsGate() {
    if (listener_)
        engine::EventDispatcher::get().removeListener(listener_.get());
}

void GrownUpsGate::build() {
    const DesignSpace design = DesignSpace::of(Director::get().visibleSize());
    addChild(LayerColor::create(kDim, kDimmerOpacity));
    answer = static_cast<int>(engine::random32() % kHighestNumber) + 1;
    // The answer's box is drawn separately from the answer, so its position tells nothing about
    // the number.
    const int place = static_cast<int>(engine::random32() % kChoices);
    for (int i = 0; i < kChoices; ++i) {
        // The box at place gets the answer, and each box after it, going round, is 2 further on.
        // With answer 7 and place 1, the four boxes show 4, 7, 9 and 2: box 2 is (6 + 2) % 9 + 1 =
        // 9, and box 3 is (6 + 4) % 9 + 1 = 2.
        digits[i] = (answer - 1 + ((i - place + kChoices) % kChoices) * kDigitSpacing) % kHighestNumber + 1;
        digitButtons[i] = addBox(*this, design, kDigitBoxes[i], kDigitColor, std::to_string(digits[i]));
        digitButtons[i]->setVisible(false);
    }
    holdButton = addBox(*this, design, kHoldBox, kHoldColor, "hold");
    cancelButton = addBox(*this, design, kCancelBox, kCancelColor, "cancel");
    word =
        engine::Label::create(kWords[answer - 1], engine::Label::kFallbackFont, kTextSize * design.scaleMin);
    word->setPosition(design.screen(kWordAt.x, kWordAt.y));
    addChild(word);
    // This comes after all pieces are added, because it only reaches children that exist already.
    liftAbove(*this);

    // Some pop-ups pause the director while open: the hold must still count, so the gate runs
    // it while shown and puts the pause back after.
    pausedBefore_ = Director::get().isPaused();
    Director::get().resume();
    schedule([this](float dt) { tick(dt); }, "gateHold");

    // The gesture that closes the gate goes on after it is gone: its handlers then do nothing.
    std::weak_ptr<engine::Node> self = weak_from_this();
    auto alive = [self] { return std::static_pointer_cast<GrownUpsGate>(self.lock()); };
    listener_ = engine::TouchOneByOneListener::create();
    listener_->onTouchBegan = [alive](engine::Touch& t) {
        auto gate = alive();
        return gate && gate->onTouchBegan(t);
    };
    auto letGo = [alive](engine::Touch&) {
        if (auto gate = alive())
            gate->holding_ = false;
    };
    listener_->onTouchEnded = letGo;
    listener_->onTouchCancelled = letGo;
    engine::EventDispatcher::get().addListener(listener_, this);
}

void GrownUpsGate::tick(float dt) {
    if (!holding_) {
        // Letting go too early starts the count again from 0. Once the full time is reached, held
        // keeps its value and the digits stay.
        if (held < kHoldSeconds)
            held = 0;
        return;
    }
    held += dt;
    if (held >= kHoldSeconds)
        showDigits();
}

void GrownUpsGate::showDigits() {
    holdButton->setVisible(false);
    for (auto& button : digitButtons)
        button->setVisible(true);
}

// Every touch is the gate's, so nothing under it hears one while it is open.
bool GrownUpsGate::onTouchBegan(engine::Touch& touch) {
    if (hits(cancelButton, touch.location)) {
        close(false);
        return true;
    }
    if (hits(holdButton, touch.location)) {
        holding_ = true;
        return true;
    }
    for (int i = 0; i < kChoices; ++i)
        if (hits(digitButtons[i], touch.location)) {
            // A wrong digit closes the gate at once; another try needs a new gate with a new
            // number.
            close(digits[i] == answer);
            return true;
        }
    return true;
}

void GrownUpsGate::close(bool answered) {
    if (closed_)
        return;
    closed_ = true;
    // The callback is moved into a local variable because removeFromParent may destroy the gate,
    // and no member may be used after that. The pause is put back before the callback, so whatever
    // it opens finds the director as it was before the gate.
    auto pass = std::move(pass_);
    if (pausedBefore_)
        Director::get().pause();
    removeFromParent();
    if (answered && pass)
        pass();
}

void installGrownUpsGate() {
    // Registers the gate as the opener behind setGateOpener, so callers there need not know this
    // class.
    setGateOpener([](std::function<void()> pass) { GrownUpsGate::open(std::move(pass)); });
}
