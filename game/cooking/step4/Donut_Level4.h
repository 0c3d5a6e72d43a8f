#pragma once

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "game/cooking/step4/Catalogue.h"
#include "game/cooking/step4/Markers.h"
#include "game/frame/SceneFrame.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ImageButton;
class RenderTarget;
class ScrollView;
class Sprite;
} // namespace engine

// Cooking step 4: the fried donut lies on a plate and the child decorates it from seven
// categories (icing and patterns rubbed into view, cream pieces placed and dragged, candy, fruit
// and sprinkles tapped onto the ring, plates changed), then photographs and eats it. The class is
// split by concern: layout and flow (Donut_Level4.cpp), the catalogue and choosing
// (Choosing.cpp), touch (Rubbing.cpp) and the photograph and eating (Eating.cpp).
class Donut_Level4 : public SceneFrame {
public:
    // The next button's tag is the step's mode.
    static constexpr int kDecorating = 0;
    static constexpr int kEating = 2;

    static std::shared_ptr<engine::Scene> createScene();
    Donut_Level4();

    // Input of the whole step: the frame's, the strip and the category buttons.
    void TouchStatus(bool on) override;
    // Every frame: the frame's pop-up check, then the badges of what is unlocked go.
    void checkSchedule() override;
    void Next_Wait(int kind) override;
    void onNextLevel(engine::MenuItemImage* sender) override;

    void DelayTask(int n);
    void DelaySound(int n);
    void DelayParticle(int n, engine::Node* parent, engine::Vec2 position);

    // A category button: shows that category's strip.
    void btnAction(engine::ImageButton* sender);
    // The thumbnails' clicks, one per category.
    void IcingChange(engine::ImageButton* sender);
    void PatternChange(engine::ImageButton* sender);
    void CreamChange(engine::ImageButton* sender);
    void CandyChange(engine::ImageButton* sender);
    void FruitsChange(engine::ImageButton* sender);
    void SprinkleChange(engine::ImageButton* sender);
    void PlateChange(engine::ImageButton* sender);
    // The snapshot of the scene below the new layer, which rubbing erases.
    void GeneratingRenderTexture();

    // One brush-shaped hole in the snapshot, only once an icing or pattern was chosen.
    void drawTextureRendering();
    // One bite out of the photograph.
    void drawTextureRendering2();
    // The screen capture of the photograph is done.
    void afterCaptured(bool succeeded, const std::string& file);

    bool choiceApplied = false;
    std::array<bool, decorating::kCategories> thumbnailsBuilt{};
    int appliedIcing = 80;
    int appliedPattern = 80;
    int revealCount = 0;
    int dragIndex = -1;
    bool dragEnabled = false;
    int biteCount = 0;
    int videoItemIndex = 0;
    engine::Vec2 touchOnDonut;
    engine::Vec2 touchWorld;

    engine::Sprite* background = nullptr;
    engine::Sprite* plate = nullptr;
    engine::Sprite* donut = nullptr;
    engine::Sprite* icingLayer = nullptr;
    engine::Sprite* patternLayer = nullptr;
    std::array<engine::Sprite*, decorating::kMarkers> placementMarkers{};
    engine::Sprite* handHint = nullptr;
    engine::Sprite* tapToEatSign = nullptr;
    engine::Sprite* thumbnailPanel = nullptr;
    engine::ScrollView* thumbnailScroller = nullptr;
    std::array<engine::ImageButton*, decorating::kCategories> categoryButtons{};
    std::array<engine::ImageButton*, decorating::kThumbnailSlots> thumbnails{};
    std::array<engine::ImageButton*, decorating::kUnlockNumbers> videoBadges{};
    int currentCategory = decorating::kIcing;
    int icingIndex = 2, patternIndex = 2, creamIndex = 2, candyIndex = 2, fruitIndex = 2, sprinkleIndex = 2,
        plateIndex = 2;
    std::vector<engine::Sprite*> creamPieces;
    std::vector<engine::Sprite*> toppingPieces;
    // The snapshot rubbed away, as large as the donut's box.
    engine::RenderTarget* revealTexture = nullptr;
    // The photograph bitten away, the whole screen; made when it is taken.
    engine::RenderTarget* photoTexture = nullptr;
    engine::Sprite* brush = nullptr;
    engine::Sprite* biteStamp = nullptr;

protected:
    // The rewards count the badges were last checked against; kBadgesUnread: never.
    static constexpr int kBadgesUnread = -1;
    int rewardsSeen = kBadgesUnread;

    void addBackground() override;
    void addSprites() override;
    void start() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

private:
    // Layout.
    void addDonut();
    void addCategoryButtons();
    void addStrip();
    void addErasers();
    // Choosing.
    void buildThumbnails(int categoryTag);
    void showStrip(int categoryTag);
    // True when the tap on a thumbnail may take its choice; otherwise the video offer opens.
    bool mayTake(int tag);
    // An icing or pattern taken: its number, counted as a change when new, drawn, put on top.
    void takeLayer(int& index, int& applied, int number, engine::Sprite* layer, engine::Sprite* other,
                   const char* picture);
    // Draws the layer's new picture and lays the snapshot over it, to be rubbed away.
    void renderLayer(engine::Sprite* layer, const char* picture, int number);
    void hideUnlockedBadges();
    // Touch.
    void readTouch(const engine::Touch& touch);
    bool onRing() const;
    void placeTopping();
    // Eating.
    void startEating();
    void bite();
};
