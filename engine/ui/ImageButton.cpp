#include "engine/ui/ImageButton.h"

#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"

namespace engine {

std::shared_ptr<ImageButton> ImageButton::create(const std::string& normal, const std::string& pressed,
                                                 const std::string& disabled) {
    auto button = std::make_shared<ImageButton>();
    button->loadTextureNormal(normal);
    button->loadTexturePressed(pressed);
    button->loadTextureDisabled(disabled);
    return button;
}

ImageButton::ImageButton() {
    setAnchorPoint({0.5f, 0.5f});
    auto& h = listener_.handlers();
    h.onTouchBegan = [this](Touch& t) { return onBegan(t); };
    h.onTouchMoved = [this](Touch& t) { onMoved(t); };
    h.onTouchEnded = [this](Touch& t) { onEnded(t, true); };
    h.onTouchCancelled = [this](Touch& t) { onEnded(t, false); };
}

ImageButton::~ImageButton() = default;

void ImageButton::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    if (!on)
        setPressed(false);
}

void ImageButton::setEnabled(bool on) {
    enabled_ = on;
    if (!on)
        setPressed(false);
    showPicture();
}

void ImageButton::loadTextureNormal(const std::string& file) {
    Sprite* s = setPicture(normal_, file);
    if (!customSize_)
        Node::setContentSize(s ? s->contentSize() : Size{});
    layoutPictures();
}

void ImageButton::loadTexturePressed(const std::string& file) {
    setPicture(pressedPicture_, file);
    layoutPictures();
}

void ImageButton::loadTextureDisabled(const std::string& file) {
    setPicture(disabled_, file);
    layoutPictures();
}

void ImageButton::setContentSize(Size size) {
    customSize_ = true;
    Node::setContentSize(size);
    layoutPictures();
}

Sprite* ImageButton::setPicture(Sprite*& slot, const std::string& file) {
    if (slot)
        removeChild(slot);
    slot = file.empty() ? nullptr : addChild(Sprite::create(file));
    showPicture();
    return slot;
}

void ImageButton::layoutPictures() {
    Size s = contentSize();
    for (Sprite* p : {normal_, pressedPicture_, disabled_})
        if (p)
            p->setPosition(s.width / 2, s.height / 2);
}

void ImageButton::showPicture() {
    Sprite* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && pressed_ && pressedPicture_)
        shown = pressedPicture_;
    for (Sprite* p : {normal_, pressedPicture_, disabled_})
        if (p)
            p->setVisible(p == shown);
}

void ImageButton::setPressed(bool on) {
    if (on == pressed_)
        return;
    pressed_ = on;
    if (zoomOnPress_) {
        if (on) {
            restScaleX_ = scaleX();
            restScaleY_ = scaleY();
            setScale(restScaleX_ * (1 + zoomScale_), restScaleY_ * (1 + zoomScale_));
        } else {
            setScale(restScaleX_, restScaleY_);
        }
    }
    showPicture();
}

void ImageButton::letGo() {
    setPressed(false);
    finger_ = -1;
}

void ImageButton::onEnter() {
    Node::onEnter();
    listener_.attach(this);
}

void ImageButton::onExit() {
    Node::onExit();
    listener_.detach();
    scroll_.release();
    letGo();
}

bool ImageButton::onBegan(Touch& touch) {
    if (!enabled_ || !touchEnabled_ || finger_ >= 0 || !isRunning() || !scrollViewsEnabled(*this) ||
        !touchHits(*this, touch.location))
        return false;
    finger_ = touch.id;
    // A finger that stops a moving list presses nothing.
    setPressed(!scroll_.began(*this, touch));
    return true;
}

void ImageButton::onMoved(Touch& touch) {
    if (touch.id != finger_)
        return;
    // Once the list has the gesture, the moves are its own.
    if (scroll_.moved(touch)) {
        setPressed(false);
        return;
    }
    // Slid off, the button shows at rest and lifting there does not click. The test is made at
    // the rest size, as the release's is.
    setPressed(false);
    setPressed(enabled_ && touchEnabled_ && touchHits(*this, touch.location));
}

void ImageButton::onEnded(Touch& touch, bool fire) {
    if (touch.id != finger_)
        return;
    bool wasDragging = scroll_.listHasGesture();
    scroll_.ended(touch);
    letGo();
    if (!fire || wasDragging || !enabled_ || !touchEnabled_ || !isRunning() ||
        !touchHits(*this, touch.location) || !click_)
        return;
    // The click may remove the button or replace the scene: it stays alive until the click
    // returns, and the click is a copy in case it replaces itself.
    auto self = weak_from_this().lock();
    Callback click = click_;
    click(this);
}

void ImageButton::visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) {
    // Node's global z is not passed down, and the pictures are this widget's look, not children
    // of the game's: a button lifted above other pieces shows above them.
    for (Sprite* s : {normal_, pressedPicture_, disabled_})
        if (s)
            s->setGlobalZOrder(globalZOrder());
    Node::visit(renderer, parentWorld, parentOpacity);
}

} // namespace engine
