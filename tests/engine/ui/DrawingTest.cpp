/*
 * Draws a red widget over a green sprite and reads one screen pixel to see which is on top, for
 * buttons and menu items alike.
 */
#include "tests/support/UiTest.h"

#include "engine/ui/ImageButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"

using engine::Node;

namespace {

using DrawingTest = testsupport::UiTest;

TEST_F(DrawingTest, WidgetPicturesDrawAtTheWidgetsGlobalZ) {
    useSize(64, 64);
    enableDrawing();
    std::string red = picture("red", 32, 32, {255, 0, 0}), green = picture("green", 32, 32, {0, 255, 0});
    // A piece lifted to global z 1, as the toppings of the last step are.
    auto* piece = scene->addChild(engine::Sprite::create(green), 5);
    piece->setPosition(32, 32);
    piece->setGlobalZOrder(1);

    struct Case {
        bool button;
        float globalZ;
        bool redOnTop;
    };
    // The green piece sits at global z 1, so 2 must put red above it and 0 below, although the
    // piece also has local z 5.
    const Case cases[] = {{false, 2, true}, {false, 0, false}, {true, 2, true}, {true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.button ? "button" : "menu item") << " at global z " << c.globalZ);
        Node* widget = nullptr;
        // What gets removed after the case: the button itself, or the menu together with its item.
        Node* holder = nullptr;
        if (c.button) {
            holder = widget = scene->addChild(engine::ImageButton::create(red));
        } else {
            holder = scene->addChild(engine::Menu::create());
            widget = holder->addChild(engine::MenuItemImage::create(red, red, {}));
        }
        widget->setPosition(32, 32);
        widget->setGlobalZOrder(c.globalZ);
        // The pixel is only meaningful once a frame has been drawn with the new z.
        frames(1);
        auto px = screen().pixel(32, 32);
        EXPECT_EQ(px[0] > 200, c.redOnTop);
        EXPECT_EQ(px[1] > 200, !c.redOnTop);
        holder->removeFromParent();
    }
}

} // namespace
