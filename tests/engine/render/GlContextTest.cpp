// A lost GL context, as a phone loses it in the background: every kind of texture the engine
// makes uploads itself again from its source, and the names of the lost context are never deleted
// (a new context may have handed them out again for something else).
#include "GlTest.h"

#include "engine/nodes/Label.h"
#include "engine/render/GlContext.h"
#include "engine/render/RenderTarget.h"

#include <GLES2/gl2.h>

using engine::Image;
using engine::Texture;
using engine::TextureCache;

namespace {

// Rows of two colours, so that a picture made again upside down or from the wrong bytes shows.
Image stripes(engine::Color3B top, engine::Color3B bottom) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            engine::Color3B c = y < 4 ? top : bottom;
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        }
    return Image(8, 8, std::move(rgba));
}

class GlContextTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        engine::Files::get().clearSearchPaths();
        engine::Files::get().addSearchPath(dir.path());
        if (const char* assets = std::getenv("DK_ASSETS"))
            engine::Files::get().addSearchPath(assets);
        ASSERT_TRUE(stripes({255, 0, 0}, {0, 0, 255}).save(dir / "file.png", engine::ImageFormat::Png));
        ASSERT_TRUE(stripes({0, 255, 0}, {255, 255, 0}).save(dir / "bytes.png", engine::ImageFormat::Png));
    }

    // A frame with a picture from a file, one from downloaded bytes, one made in memory, a label's
    // glyph page, and a render target drawn into this frame.
    std::vector<uint8_t> drawFrame() {
        renderer->beginFrame();
        renderer->submitQuad(0, *fromFile, rect(0, 32, 16, 16));
        renderer->submitQuad(0, *fromBytes, rect(16, 32, 16, 16));
        renderer->submitQuad(0, *inMemory, rect(32, 32, 16, 16));
        label->visit(*renderer, {}, 1);
        target->clear({0, 0, 0, 0});
        target->begin();
        renderer->submitQuad(0, *fromFile, rect(0, 0, 16, 16));
        target->end();
        target->visit(*renderer, {}, 1);
        renderer->endFrame();
        return gl->readPixels();
    }

    std::shared_ptr<Texture> fromFile, fromBytes, inMemory;
    std::shared_ptr<engine::Label> label;
    std::shared_ptr<engine::RenderTarget> target;
};

TEST_F(GlContextTest, EveryTextureComesBackFromItsSourceAndStaleNamesAreLeftAlone) {
    fromFile = TextureCache::get().addImage("file.png");
    auto bytes = engine::Files::get().readBytes("bytes.png");
    ASSERT_TRUE(bytes);
    fromBytes = TextureCache::get().addImage("download:bytes", *bytes);
    inMemory = std::make_shared<Texture>(stripes({255, 0, 255}, {0, 255, 255}));
    label = engine::Label::create("Ok", engine::Label::kFallbackFont, 14);
    label->setPosition(48, 16);
    target = engine::RenderTarget::create(16, 16);
    ASSERT_TRUE(fromFile && fromBytes && label && target);
    target->setPosition(24, 8);

    const std::vector<uint8_t> before = drawFrame();
    const std::vector<const Texture*> textures = {fromFile.get(), fromBytes.get(), inMemory.get(),
                                                  target->texture().get()};
    std::vector<unsigned> oldNames;
    for (const Texture* t : textures)
        oldNames.push_back(t->glName());

    engine::glContextLost();
    for (const Texture* t : textures)
        EXPECT_FALSE(t->uploaded());
    renderer = std::make_unique<engine::Renderer>();
    renderer->setViewport(kSize, kSize);

    EXPECT_EQ(drawFrame(), before);
    for (size_t i = 0; i < textures.size(); ++i) {
        EXPECT_TRUE(textures[i]->uploaded()) << i;
        EXPECT_NE(textures[i]->glName(), oldNames[i]) << i;
        // Here the old context is still the current one, so its names show whether they were deleted.
        EXPECT_TRUE(glIsTexture(oldNames[i])) << i;
    }
}

} // namespace
