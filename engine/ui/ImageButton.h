#pragma once

#include "engine/core/Node.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/WidgetListener.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Sprite;

// A button drawn with a normal picture, a pressed one while held and a disabled one when
// switched off (a picture not given shows the normal one). Its content size is the normal
// picture's unless set, and the touch area is the content box, with the picture centred in it;
// anchored at its centre. Lifting the finger inside fires the click; a touch it takes goes to
// no other listener. Inside a ScrollView a press that travels drags the list instead.
class ImageButton : public Node {
public:
    using Callback = std::function<void(ImageButton*)>;

    static std::shared_ptr<ImageButton> create(const std::string& normal, const std::string& pressed = "",
                                               const std::string& disabled = "");
    ImageButton();
    ~ImageButton() override;

    void addClickEventListener(Callback cb) { click_ = std::move(cb); }
    // While pressed, with the pressed action on, the button is shown at (1 + zoomScale) times
    // the scale it had when pressed.
    void setZoomScale(float scale) { zoomScale_ = scale; }
    float zoomScale() const { return zoomScale_; }
    void setPressedActionEnabled(bool on) { zoomOnPress_ = on; }
    bool isPressedActionEnabled() const { return zoomOnPress_; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool on);
    // Off: shows the disabled picture and takes no touches.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isPressed() const { return pressed_; }

    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);

    // Fixes the touch area; the normal picture no longer sets it.
    void setContentSize(Size size) override;

    // The pictures are drawn at the widget's own global z.
    void visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) override;
    void onEnter() override;
    void onExit() override;

private:
    Sprite* setPicture(Sprite*& slot, const std::string& file);
    void layoutPictures();
    void showPicture();
    void setPressed(bool on);
    void letGo();

    bool onBegan(Touch& touch);
    void onMoved(Touch& touch);
    void onEnded(Touch& touch, bool fire);

    Sprite* normal_ = nullptr;
    Sprite* pressedPicture_ = nullptr;
    Sprite* disabled_ = nullptr;
    Callback click_;
    float zoomScale_ = 0.1f;
    bool zoomOnPress_ = false;
    bool touchEnabled_ = true;
    bool enabled_ = true;
    bool customSize_ = false;

    int finger_ = -1;
    bool pressed_ = false;
    float restScaleX_ = 1, restScaleY_ = 1;
    ScrollHandoff scroll_;
    WidgetListener listener_;
};

} // namespace engine
