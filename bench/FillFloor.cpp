/*
 * Measures how fast the GL fills pixels with a bare program, as the floor that a scene's frames
 * are held against. A Meter builds the program, two pictures and one full-screen quad once;
 * measure() then times clear, blended and opaque frames and turns their medians into rates, while
 * replicaMs() draws given amounts of pixels as one timed frame. Both wrap their work in bind() and
 * unbind(), since the renderer shares the GL state. Each timing ends with glFinish, without which
 * the clock would stop with work still queued.
 */
#include "bench/FillFloor.h"

#include "bench/Clock.h"
#include "bench/Median.h"
#include "engine/render/GlProgram.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace fill_floor {
namespace {

// The renderer's own shaders: a picture times a colour.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

// The pictures stretched over the screen are about the design's size.
constexpr int kPictureWidth = 768, kPictureHeight = 1024;
// Blended quads a frame: enough that their cost stands well above the clear's.
constexpr int kBlendedQuads = 8;
constexpr int kFramesPerRound = 8;
constexpr int kWarmUpFrames = 5;

// A picture of soft stripes, so that the filtering reads real texels.
GLuint makePicture(uint8_t alpha) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
    for (size_t p = 0; p < rgba.size(); p += 4) {
        const auto i = static_cast<uint32_t>(p / 4);
        // Colours are premultiplied by alpha, as the GL_ONE blending in frame() expects: for pixel
        // 10 at alpha 200 red is 70 * 200 / 255 = 54.
        rgba[p] = static_cast<uint8_t>((i * 7) % 256 * alpha / 255);
        rgba[p + 1] = static_cast<uint8_t>((i / kPictureWidth) % 256 * alpha / 255);
        rgba[p + 2] = static_cast<uint8_t>(128 * alpha / 255);
        rgba[p + 3] = alpha;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // GLES2 samples a picture whose side is no power of two (768 here) as black unless it has
    // filters without mipmaps and clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPictureWidth, kPictureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    return name;
}

// kKinds is the number of kinds: it sizes the array of times and ends the loops.
enum Kind { kClear, kBlended, kOpaque, kKinds };

// One frame of a kind, until the GL has drawn it; its wall time in ms.
double frame(Kind kind, GLuint blended, GLuint opaque) {
    const double start = wallSeconds();
    // Each kind starts with the same clear, so measure() can take the clear's time off the others.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (kind == kBlended) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, blended);
        for (int i = 0; i < kBlendedQuads; ++i)
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else if (kind == kOpaque) {
        glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, opaque);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glFinish();
    return 1000 * (wallSeconds() - start);
}

} // namespace

Meter::Meter(int width, int height) : width_(width), height_(height) {
    // bind() feeds the position to attribute 0 and the texture coordinate to 1, so the names have
    // to get those places in this order.
    program_ = engine::linkProgram("fill", kVertexShader, kFragmentShader, {"a_position", "a_texCoord"});
    // glUniform4f writes to the program in use, so linkProgram has to leave the new one current;
    // white leaves the picture's colours as they are.
    glUniform4f(glGetUniformLocation(program_, "u_color"), 1, 1, 1, 1);
    blended_ = makePicture(200);
    opaque_ = makePicture(255);
    // The whole screen as a strip: position, then texture coordinate.
    const float strip[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof strip, strip, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Meter::~Meter() {
    glDeleteBuffers(1, &buffer_);
    glDeleteTextures(1, &blended_);
    glDeleteTextures(1, &opaque_);
    glDeleteProgram(program_);
}

void Meter::bind() {
    glUseProgram(program_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Four floats a corner: position at byte 0, texture coordinate at byte 8, the next corner at
    // 16.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
}

void Meter::unbind() {
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
}

Floor Meter::measure(int rounds) {
    bind();
    for (int k = 0; k < kKinds; ++k)
        for (int i = 0; i < kWarmUpFrames; ++i)
            frame(static_cast<Kind>(k), blended_, opaque_);
    // Rounds alternate the kinds, so a change of the machine's load falls on all of them.
    std::vector<double> times[kKinds];
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < kKinds; ++k)
            for (int i = 0; i < kFramesPerRound; ++i)
                times[k].push_back(frame(static_cast<Kind>(k), blended_, opaque_));

    Floor floor;
    floor.clearMs = median(times[kClear]);
    // Each kind of picture's cost is what its frame takes beyond the clear's.
    const double pixels = static_cast<double>(width_) * height_;
    // On 1080x1920 (2073600 pixels) medians of 10 ms blended and 2 ms clear give 8 / 8 = 1 ms a
    // quad, or 2073.6 Mpx/s. The lower bound keeps the divisor above zero when noise makes the
    // clear the slower.
    const double blendedMs = std::max((median(times[kBlended]) - floor.clearMs) / kBlendedQuads, 1e-6);
    const double opaqueMs = std::max(median(times[kOpaque]) - floor.clearMs, 1e-6);
    floor.blendedMpxPerSecond = pixels / blendedMs / 1000;
    floor.opaqueMpxPerSecond = pixels / opaqueMs / 1000;
    floor.load = loadAverage();
    unbind();
    return floor;
}

void Meter::fill(double pixels, void (*draw)()) {
    const double screen = static_cast<double>(width_) * height_;
    for (; pixels >= screen; pixels -= screen)
        draw();
    // The rest is rounded to whole rows: 3000000 pixels on 1080x1920 are one screen and 926400
    // more, 857.8 rows, drawn as 858. Less than half a row draws nothing.
    const auto rows = static_cast<int>(pixels / width_ + 0.5);
    if (rows <= 0)
        return;
    // The scissor cuts glClear as well as draws, so one method serves both.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width_, rows);
    draw();
    glDisable(GL_SCISSOR_TEST);
}

double Meter::replicaMs(const FramePixels& pixels) {
    bind();
    // Started after bind(), so that setting up the state is not timed.
    const double start = wallSeconds();
    glClearColor(0, 0, 0, 1);
    for (long i = 0; i < pixels.screenClears; ++i)
        glClear(GL_COLOR_BUFFER_BIT);
    fill(pixels.cleared, [] { glClear(GL_COLOR_BUFFER_BIT); });
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, opaque_);
    fill(pixels.opaque, [] { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); });
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, blended_);
    fill(pixels.blended, [] { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); });
    glFinish();
    const double ms = 1000 * (wallSeconds() - start);
    unbind();
    return ms;
}

Floor measure(int width, int height, int rounds) {
    Meter meter(width, height);
    return meter.measure(rounds);
}

double loadAverage() {
    // Stays 0 when the file cannot be opened or read, which looks the same as an idle machine.
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

} // namespace fill_floor
