#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Math.h"
#include "engine/input/Listeners.h"
#include "game/app/DesignSpace.h"
#include "game/app/ScreenFactory.h"

#include <memory>
#include <vector>

namespace engine {
class Menu;
class MenuItemImage;
class Scene;
class Sprite;
class Texture;
} // namespace engine

// The last screen of a play-through: the photograph of the decorated donut that step 4 saved,
// in a white frame that spins into place, with the title on it, and four buttons: more games,
// home, save to the gallery and share. Saving and sharing render the whole screen into the same
// picture file first. A second after it opens, the web poster closed last may come over it.
// There is no back key here.
class LastScreen : public engine::Layer {
public:
    static constexpr const char* kPictureFile = "RenderedImage.jpg";
    static constexpr float kSpinSeconds = 0.5f;
    // Of the screen, in each direction.
    static constexpr float kFrameScale = 0.95f;
    static constexpr float kPosterDelay = 1;

    static std::shared_ptr<engine::Scene> createScene();
    // Builds and sets up one layer.
    static std::shared_ptr<LastScreen> create();

    // The saved web poster over the screen, when a copy of the one closed last is kept.
    void CallIntertial();
    // Every frame: a pop-up's RingIndex 20 gives touch and the menu back.
    void checkSchedule(float dt);
    // The touch listener and the menu together.
    void TouchStatus(bool on);
    // Renders the whole screen, menu left out, into "RenderedImage.jpg" in the writable folder.
    // False (logged) when the picture could not be made or written: the old one stays.
    bool GenerateImage();

    void onMoreGame(engine::MenuItemImage* sender);
    void onHome(engine::MenuItemImage* sender);
    void onSaveToGallery(engine::MenuItemImage* sender);
    // The share button.
    void onFacebook(engine::MenuItemImage* sender);

    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    DesignSpace design;
    float scaleX = 1, scaleY = 1, scaleMin = 1, scaleAverage = 1;

    engine::Sprite* background = nullptr;
    engine::Sprite* frame = nullptr;
    // Behind the frame's window; the saved photograph, or no picture when there is none.
    engine::Sprite* photo = nullptr;
    engine::Sprite* title = nullptr;

    engine::Menu* menu = nullptr;
    engine::MenuItemImage* moreGamesButton = nullptr;
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* saveButton = nullptr;
    engine::MenuItemImage* shareButton = nullptr;

    engine::Vec2 touchWorld;
    std::shared_ptr<engine::TouchAllAtOnceListener> touchListener;

private:
    friend std::shared_ptr<LastScreen> makeLayer<LastScreen>();
    void init();
    void addFrame();
    void addMenuItem();
    // The saved poster or the more-games list still over the screen.
    bool popUpStillOpen() const;
    // The photograph as step 4 left it; null when it is missing or does not decode.
    static std::shared_ptr<engine::Texture> loadPhotograph();
    // Scales there and back, 0.2 s each way.
    void pulse(engine::Node* node, float factor);
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
};
