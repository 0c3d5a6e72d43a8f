#pragma once

// Batching. While the scene is visited nothing is drawn: nodes submit commands (a quad or a
// triangle mesh, with a texture, a blend function and a colour mask) into the open command list.
// When the list ends (the end of the frame, or RenderTarget::end()) its commands are put in
// order of global z, submission order kept among equals, and drawn. Commands that share the
// texture bound to draw them (a picture's own, or the page it lies on: TextureAtlas.h), blend
// function and colour mask go out as one draw call, up to 65536 vertices. A command joins the
// last batch of its state when it overlaps nothing drawn after that batch (bounding boxes,
// touching counts as overlapping; within a bounded look-back), since draws that share no pixel
// may swap; otherwise it starts a new batch. So sprites of the pictures of one page cost one
// draw call however many there are; sprites of two pages that lie on each other in turn cost one
// call each. An opaque picture at full opacity is drawn unblended when its whole batch is.
//
// What cannot be seen is not drawn: of a list, the commands below its topmost cover (an opaque
// picture at full opacity, unblended, all channels written, not clipped, filling the whole target
// upright) are left out, and so is the list's clear, which the cover overwrites anyway. A screen
// with bars around it is always cleared, bars and all.

#include "engine/core/Director.h"
#include "engine/core/Math.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/DrawBuffers.h"
#include "engine/render/Image.h"
#include "engine/render/SpritePrograms.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What the pictures of groups drawn whole (Renderer::beginWhole) may write to the GL a frame for
// their first uploads: a list arriving at once spreads its pictures over a few frames.
constexpr std::ptrdiff_t kWholeUploadBytesPerFrame = 2 * 1024 * 1024;

// Draws the running scene with GL ES 2 into whatever framebuffer the platform has bound when the
// frame begins (a window's, or the headless one), with the origin at the bottom-left and one
// unit per screen point. Needs a current GL context for its whole life; main thread only. When
// the context is lost, make a new renderer: the old one goes without touching the new context.
class Renderer : public SceneDrawer {
public:
    using CaptureCallback = std::function<void(bool ok, const std::string& fullPath)>;

    // Compiles the shaders and becomes the active renderer (render targets draw through it).
    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer most recently made and still alive, or null.
    static Renderer* active();
    // False when the shaders did not build (logged); nothing is drawn then.
    bool valid() const { return programs_.valid(); }

    // The screen's size in pixels, and in points when those differ (empty: the same). A window
    // of another shape than the screen draws it at (originX, originY) pixels from its
    // bottom-left corner, with black bars around.
    void setViewport(int widthPx, int heightPx, Size points = {}, int originX = 0, int originY = 0);
    // The whole bound framebuffer in pixels, when it is larger than the viewport's corner at its
    // origin (a window with bars); unset (0), the viewport fills it.
    void setSurfaceSize(int widthPx, int heightPx);
    int viewportWidth() const { return viewportWidth_; }
    int viewportHeight() const { return viewportHeight_; }

    // One frame: beginFrame, visit the scene, endFrame.
    void drawScene(Scene& scene) override;
    // A screen capture asked for draws its frame even where the director steps without drawing.
    bool wantsFrame() const override { return !captures_.empty(); }
    // Opens the frame's command list; the bound framebuffer is cleared to black as it is drawn.
    void beginFrame();
    // Draws the frame's commands, then takes the screen captures asked for.
    void endFrame();

    // Commands go to the innermost open list (the frame or a begun render target); with none
    // open they are dropped. Empty textures draw nothing.
    void submitQuad(float globalZ, const Texture& texture, const Quad& quad, BlendFunc blend = {},
                    ColorMask mask = {});
    // `indices` count triangles' corners within `vertices` (at most 65536 of them).
    void submitTriangles(float globalZ, const Texture& texture, std::span<const Vertex> vertices,
                         std::span<const uint16_t> indices, BlendFunc blend = {}, ColorMask mask = {});

    // Commands submitted between these are cut to `box` (in the open list's points, on whole
    // pixels), within any box already pushed; the clip is part of a batch's state. Each list
    // (the frame, a begun render target) has its own.
    void pushClip(const Rect& box);
    void popClip();

    // Commands submitted to the open list between these are drawn together or not at all: only
    // once every picture among them is on the GL side, so that a list never shows half made.
    // Their pictures' first uploads share kWholeUploadBytesPerFrame a frame on average (a picture
    // larger than what is left still goes while anything is left, and later frames make up for
    // it; one still decoding is not waited for); while any is left over, the commands are dropped
    // from this frame. Nested calls count as the outermost. `atOnce` is for a group already on the
    // screen, which must not vanish for a frame: what it lacks is written now, decoded first if
    // need be. The outermost call is true when the group drew something in this frame.
    void beginWhole();
    bool endWhole(bool atOnce = false);
    // Writes `texture` to the GL ahead of its first draw, at the start of the coming frames, from
    // the budget the groups drawn whole share: a picture built hidden is in when it is shown.
    void uploadAhead(const std::shared_ptr<Texture>& texture);
    // Groups drawn whole left out of the frame since the last beginFrame, their pictures not all in.
    int wholeLeftOut() const { return wholeLeftOut_; }

    // Since the last beginFrame: GL draw calls made and quads submitted.
    int drawCalls() const { return drawCalls_; }
    int quads() const { return quads_; }

    // What the GL was asked to fill since this renderer was made, for measuring a frame against
    // the fill rate: the rasterised area of every draw, clipped to its target and scissor, in
    // pixels (blended draws and unblended ones apart, a command counted as its batch is drawn),
    // and the clears of the screen and of render targets.
    struct FillStats {
        double blendedPixels = 0;
        double opaquePixels = 0;
        long screenClears = 0;
        long targetClears = 0;
        double targetClearedPixels = 0;
    };
    const FillStats& fillStats() const { return fillStats_; }

    // When the current frame has been drawn the screen is written as PNG to `filename` (relative
    // names go to the writable folder); `done` then runs on the main thread at the start of the
    // next step, with the full path.
    void captureScreen(const std::string& filename, CaptureCallback done);

    // The screen as the last frame left it, opaque, rows from the top.
    Image readScreen() const;
    // RGBA of a framebuffer's bottom-left w x h pixels, rows from the top; the binding is kept.
    static Image readFramebuffer(unsigned framebuffer, int width, int height, int x = 0, int y = 0);
    // The same with the rows as the GL keeps them, from the bottom.
    static Image readFramebufferAsStored(unsigned framebuffer, int width, int height, int x = 0, int y = 0);

    // A batch draws with 16-bit indices.
    static constexpr uint32_t kMaxBatchVertices = 65536;

    // Whether the GL named `glRenderer` (its GL_RENDERER) is one of Mesa's software rasterisers.
    // They hold on to a list drawn into a texture until they start a later list in its place, and
    // a draw that samples a texture so held finishes everything queued: the screen's list half
    // built, then cut in two. On such a GL the renderer waits itself where nothing of the screen
    // is queued, so the screen's list starts where the target's was and is drawn whole: before the
    // first write into a render target after the screen's list, and before the screen's next list.
    // The writes between (a scroll view's clip and a snapshot in one frame) go into one list of
    // the GL's, sent off as the frame begins to be drawn while the scene is walked.
    static bool waitsForTargets(std::string_view glRenderer);

private:
    friend class RenderTarget;

    struct Command {
        float z;
        uint32_t seq;
        const Texture* texture;
        // What is bound to draw it: pictures of one page share it.
        const void* sheet;
        BlendFunc blend;
        // An opaque picture at full opacity: the same pixels with blending or without.
        bool unblended;
        // Every vertex white at full opacity: drawn by the plain program.
        bool white;
        // Four corners drawn as two triangles in the order of Quad.
        bool quad;
        ColorMask mask;
        uint32_t clip;
        uint32_t firstVertex, vertexCount;
        uint32_t firstIndex, indexCount;

        bool blended() const { return !unblended && blend != kBlendNone; }
    };
    // A scissor box in pixels of its pass.
    struct ClipBox {
        int x, y, width, height;
    };
    // One command list and the framebuffer it is drawn into.
    struct Pass {
        const void* owner = nullptr;
        unsigned framebuffer = 0;
        int x = 0, y = 0, width = 0, height = 0;
        Size points;
        int previousFramebuffer = 0;
        int previousViewport[4] = {};
        std::vector<Command> commands;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        // Commands' clip: 0 for none, else 1 + an index into clips; the open ones nest in clipStack.
        std::vector<ClipBox> clips;
        std::vector<uint32_t> clipStack;
        // A clear to make before its commands are drawn, unless a cover makes it needless.
        bool clearPending = false;
        Color4F clearColor;
        // Its framebuffer lies wholly within the pass: a cover of the pass covers all of it.
        bool fillsFramebuffer = true;
    };
    // Screen-space box of a command or of everything in a batch.
    struct Bounds {
        float minX, minY, maxX, maxY;
        bool overlaps(const Bounds& o) const {
            return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
        }
        void add(const Bounds& o);
    };
    struct Batch {
        const void* sheet;
        BlendFunc blend;
        // Every command of it is unblended, so blending may be off.
        bool unblended;
        // Every command of it is white; every one a quad.
        bool white;
        bool quads;
        ColorMask mask;
        uint32_t clip;
        uint32_t firstVertex, vertexCount;
        uint32_t firstIndex, indexCount;
        // Its commands, chained through nextCommand_ in drawing order.
        uint32_t firstCommand, lastCommand;
        Bounds bounds;

        bool blended() const { return !unblended && blend != kBlendNone; }
    };
    // Where the outermost open group's commands begin, in the list open at beginWhole().
    struct WholeMark {
        size_t depth = 0;
        size_t commands = 0, vertices = 0, indices = 0;
    };
    struct Capture {
        std::string filename;
        CaptureCallback done;
    };

    // Render targets open and close their own lists; `owner` keeps mismatched calls apart.
    void pushPass(const void* owner, unsigned framebuffer, int width, int height, Size points);
    bool popPass(const void* owner);
    // Forgets what was submitted to the owner's open list (the clear covers it) and has the list
    // cleared to `color` before it is drawn; false when the owner has no open list.
    bool clearPass(const void* owner, Color4F color);
    Pass* openPass(const void* owner);
    static uint32_t openClip(const Pass& pass);
    // Around every write into a render target: see waitsForTargets(std::string_view).
    void beforeTargetWrite();
    // At the start of a frame: the pictures asked for ahead that the budget allows.
    void writeAhead();
    void afterTargetWrite();
    // Clears the bound framebuffer whole (scissor off), counted as the screen's or a target's.
    void clearNow(Color4F color, bool screen, int widthPx, int heightPx);

    // Sorts, clears and draws the pass.
    void execute(Pass& pass);
    // The index of the last command in drawing order that hides all before it, or kNoCommand.
    uint32_t topmostCover(const Pass& pass) const;
    static constexpr uint32_t kNoCommand = 0xffffffffu;
    // Puts the commands from `first` on into batches_, in drawing order.
    void batchCommands(const Pass& pass, uint32_t first);
    // The batch of c's state that c may join without drawing over a later command, or null.
    Batch* batchToJoin(const Command& c, const Bounds& box);
    // Copies each batch's vertices (and indices, unless quads alone) together for one upload.
    void gatherBatches(const Pass& pass);
    // Adds the batches' commands to fillStats_, each as its batch is drawn.
    void countFill(const Pass& pass);
    // The pixels the command rasterises within its pass and clip.
    static double filledArea(const Pass& pass, const Command& c);
    void drawBatches(const Pass& pass);
    void takeCaptures();

    unsigned generation_ = 0;
    bool waitsForTargets_ = false;
    // A render target was written since the screen's last list.
    bool targetWritten_ = false;
    SpritePrograms programs_;
    DrawBuffers buffers_;

    int viewportWidth_ = 0, viewportHeight_ = 0;
    int viewportX_ = 0, viewportY_ = 0;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    Size points_;
    // What the platform had bound at the last beginFrame.
    unsigned screenFramebuffer_ = 0;

    // passes_[0 .. depth_) are open; those above keep their storage for reuse.
    std::vector<Pass> passes_;
    size_t depth_ = 0;
    std::vector<Batch> batches_;
    std::vector<uint32_t> nextCommand_;
    std::vector<Bounds> commandBounds_;
    std::vector<Vertex> batchVertices_;
    std::vector<uint16_t> batchIndices_;
    std::vector<Capture> captures_;

    WholeMark whole_;
    int wholeDepth_ = 0;
    // What groups drawn whole may still upload: a picture goes while this is above 0, and what it
    // takes beyond is owed by the frames after, each of which adds kWholeUploadBytesPerFrame.
    std::ptrdiff_t wholeBytesLeft_ = kWholeUploadBytesPerFrame;
    int wholeLeftOut_ = 0;
    // Pictures to write ahead (uploadAhead), dropped once written or gone.
    std::vector<std::weak_ptr<Texture>> ahead_;

    int drawCalls_ = 0;
    int quads_ = 0;
    FillStats fillStats_;
};

} // namespace engine
