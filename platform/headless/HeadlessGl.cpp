/*
 * Gives a GL ES 2 context with no window, drawing into a framebuffer object that plays the part of
 * the screen. Creation opens the display, picks a config, makes the context current and then
 * builds the screen, since GL calls need a current context. Presenting a frame swaps nothing: a
 * fence marks its end, and the next present waits on it, so the GPU stays close behind. The
 * picture can be read back as RGBA rows from the top down.
 */
#include "platform/headless/HeadlessGl.h"

#include "engine/system/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

namespace platform {
namespace {

constexpr const char* kTag = "HeadlessGl";

bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    size_t n = std::strlen(name);
    // Extension names are separated by spaces, and one may be the beginning of another, so a match
    // counts when it is a whole word. Looking for "EGL_KHR_image" must not succeed on
    // "EGL_KHR_image_base". The test for the start of the list comes first, so p[-1] is not read
    // before it.
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

EGLDisplay openDisplay() {
    // Client extensions are listed on EGL_NO_DISPLAY; the surfaceless platform needs no X or Wayland.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Where EGL has no client extensions the query gives null, which hasExtension takes as a list
    // without the name, and the default display is used.
    if (hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY)
                return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// EGL_KHR_fence_sync, looked up once: the display is one per process.
struct Fences {
    // `create` doubles as the sign that fences can be used. If any of the three functions is
    // missing, load sets it back to null, so present needs to test just this one.
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;

    void load(EGLDisplay display) {
        if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_fence_sync"))
            return;
        create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        if (!create || !wait || !destroy)
            create = nullptr;
    }
};
Fences fences;

} // namespace

std::unique_ptr<HeadlessGl> HeadlessGl::create(int width, int height) {
    // Until context_ is set the destructor does nothing, so the early returns have no GL to clean
    // up. After that, a return destroys the context and whatever screen was made.
    std::unique_ptr<HeadlessGl> gl(new HeadlessGl);
    EGLDisplay display = openDisplay();
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        engine::log(kTag, "no EGL display (error 0x%x)", eglGetError());
        return nullptr;
    }
    gl->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        engine::log(kTag, "EGL has no GL ES");
        return nullptr;
    }
    // The colour, depth and stencil sizes are the least that will do, and EGL may pick a config
    // with more.
    const EGLint configAttribs[] = {
        EGL_RED_SIZE,   8,  EGL_GREEN_SIZE,   8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE,      8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_SAMPLES,   0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        // Surfaceless displays may offer no config at all; contexts then take none.
        const bool noConfig =
            hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context");
        if (!noConfig) {
            engine::log(kTag, "no RGBA8888 depth 24 stencil 8 config");
            return nullptr;
        }
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        engine::log(kTag, "cannot create a GL ES 2 context (error 0x%x)", eglGetError());
        return nullptr;
    }
    gl->context_ = context;
    // With no surface there is no default framebuffer to draw to, which is why makeScreen must
    // follow before anything is drawn.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        engine::log(kTag, "cannot make the context current without a surface (error 0x%x)", eglGetError());
        return nullptr;
    }
    if (!gl->makeScreen(width, height))
        return nullptr;
    // makeScreen leaves its framebuffer bound but does not set the viewport; this does both.
    gl->bindScreen();
    fences.load(display);
    return gl;
}

// The display is left initialised: it is one per process, so terminating it would end every
// other context on it, and it would unload the driver, which leaks on the way out.
HeadlessGl::~HeadlessGl() {
    if (!context_)
        return;
    // GL deletes act on the current context, and another may have been made current since. The
    // fence is waited for and the screen freed while this one is current; it is then released,
    // because EGL puts off destroying a context still in use.
    makeCurrent();
    waitForFrame();
    freeScreen();
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
}

void HeadlessGl::makeCurrent() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

void HeadlessGl::bindScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

void HeadlessGl::present() {
    // One frame is drawn while the next is built, as with a window's two buffers.
    EGLSyncKHR done = fences.create ? fences.create(display_, EGL_SYNC_FENCE_KHR, nullptr) : EGL_NO_SYNC_KHR;
    if (done == EGL_NO_SYNC_KHR) {
        // Without fences, this waits for the frame just drawn, so nothing is left running when the
        // next begins.
        glFinish();
        return;
    }
    glFlush();
    waitForFrame();
    frameFence_ = done;
}

void HeadlessGl::waitForFrame() {
    if (!frameFence_)
        return;
    // frameFence_ is set just where `create` worked, so the other two functions are known to be
    // loaded here.
    fences.wait(display_, frameFence_, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
    fences.destroy(display_, frameFence_);
    frameFence_ = nullptr;
}

bool HeadlessGl::resize(int width, int height) {
    // The old screen goes first, so a failed resize leaves none: the size is then 0x0 and
    // readPixels returns nothing. The context must be current.
    freeScreen();
    bool ok = makeScreen(width, height);
    if (ok)
        bindScreen();
    return ok;
}

bool HeadlessGl::makeScreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        engine::log(kTag, "bad screen size %d x %d", width, height);
        return false;
    }
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // On failure both objects are freed here, so the caller has nothing to undo.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        engine::log(kTag, "screen framebuffer %d x %d incomplete (0x%x)", width, height, status);
        freeScreen();
        return false;
    }
    // The size is stored once the framebuffer is complete, so a size of zero means there is no
    // screen.
    width_ = width;
    height_ = height;
    return true;
}

void HeadlessGl::freeScreen() {
    // GL ignores the name 0 when deleting, so this may be called with no screen or twice over.
    // Zeroing the names and the size keeps later calls from using what is gone.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
    fbo_ = colour_ = 0;
    width_ = height_ = 0;
}

std::vector<uint8_t> HeadlessGl::readPixels() {
    // The cast makes the whole product a size_t, so a large screen does not overflow int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
    if (pixels.empty())
        return pixels;
    GLint previous = 0;
    // The caller may be drawing into another framebuffer, so its binding is kept and put back
    // after the read.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL counts rows from the bottom.
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> swap(row);
    // Rows are swapped in pairs from the outside in. With a height of 5, row 0 trades with 4 and 1
    // with 3, and the middle row stays; going on past half would turn the picture back again.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* top = pixels.data() + y * row;
        uint8_t* bottom = pixels.data() + (height_ - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return pixels;
}

} // namespace platform
