/*
 * Reads pixels back from framebuffers and serves queued screen captures. A request only waits in
 * captures_ until takeCaptures reads the screen once for all of them, saves each as PNG and hands
 * the outcome to the main thread. The readers build on each other: raw rows, then rows turned top
 * first, then alpha made opaque.
 */
#include "engine/core/MainThread.h"
#include "engine/render/Renderer.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <GLES2/gl2.h>

#include <algorithm>

// Reading back what was drawn: screen captures and framebuffer reads.
namespace engine {
namespace {
constexpr const char* kTag = "Renderer";
}

void Renderer::captureScreen(const std::string& filename, CaptureCallback done) {
    captures_.push_back({filename, std::move(done)});
}

// Rows come back bottom first, as GL stores them. A size of zero or less gives an empty image
// without touching GL.
Image Renderer::readFramebufferAsStored(unsigned framebuffer, int width, int height, int x, int y) {
    if (width <= 0 || height <= 0)
        return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    GLint previous = 0;
    // The binding is put back afterwards, so a read in the middle of a pass does not redirect
    // later draws.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return Image(width, height, std::move(pixels));
}

Image Renderer::readFramebuffer(unsigned framebuffer, int width, int height, int x, int y) {
    Image image = readFramebufferAsStored(framebuffer, width, height, x, y);
    // GL counts rows from the bottom, pictures from the top.
    std::vector<uint8_t>& pixels = image.pixels();
    const size_t row = static_cast<size_t>(width) * 4;
    // Swaps from both ends inwards; with 5 rows, 0 trades with 4 and 1 with 3, and row 2 stays.
    for (int r = 0; r < height / 2; ++r)
        std::swap_ranges(pixels.begin() + r * row, pixels.begin() + (r + 1) * row,
                         pixels.begin() + (height - 1 - r) * row);
    return image;
}

Image Renderer::readScreen() const {
    Image image =
        readFramebuffer(screenFramebuffer_, viewportWidth_, viewportHeight_, viewportX_, viewportY_);
    // What the player sees is opaque, whatever alpha the drawing left behind.
    auto& p = image.pixels();
    for (size_t i = 3; i < p.size(); i += 4)
        p[i] = 255;
    return image;
}

void Renderer::takeCaptures() {
    if (captures_.empty())
        return;
    Image screen = readScreen();
    for (Capture& c : captures_) {
        // A name that starts with a slash is used as it is; others go under the writable path.
        std::string path = !c.filename.empty() && c.filename.front() == '/'
                               ? c.filename
                               : Files::get().writablePath() + c.filename;
        bool ok = screen.save(path, ImageFormat::Png);
        if (!ok)
            log(kTag, "screen capture to %s failed", path.c_str());
        // The callback is told of failures too, with the full path that was tried.
        runOnMainThread([done = std::move(c.done), ok, path] {
            if (done)
                done(ok, path);
        });
    }
    captures_.clear();
}

} // namespace engine
