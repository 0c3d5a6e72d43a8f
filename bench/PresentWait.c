// Preloaded into SDL's testsprite2 by bench/peer.sh: every frame the program presents waits until
// the GL has drawn it (glFinish), as each frame of bench/sprites does. Offscreen, SDL's swap goes
// to an EGL pbuffer and waits for nothing, so without this the peer only queues frames for the
// software rasteriser.
//
// The hook is SDL_RenderPresent, the call the program itself makes: SDL calls its own
// SDL_GL_SwapWindow directly and reaches eglSwapBuffers through a handle of its own, neither of
// which a preloaded library can stand in for. Present is the batch's flush and the swap; the wait
// comes after both.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

typedef void (*PresentFunction)(void* renderer);
typedef void* (*GetProcFunction)(const char* name);
typedef void (*FinishFunction)(void);

static PresentFunction realPresent;
static FinishFunction finish;
static long framesWaited;

static void report(void) {
    // bench/peer.sh reads this line to know that the peer's frames did wait.
    fprintf(stderr, "present-wait: %ld frames waited for\n", framesWaited);
}

void SDL_RenderPresent(void* renderer) {
    if (!realPresent) {
        realPresent = (PresentFunction)dlsym(RTLD_NEXT, "SDL_RenderPresent");
        if (!realPresent) {
            fprintf(stderr, "present-wait: no SDL_RenderPresent to wrap\n");
            abort();
        }
        atexit(report);
    }
    realPresent(renderer);
    if (!finish) {
        // The GL functions of the context SDL made current, as SDL's renderer looks them up.
        GetProcFunction getProc = (GetProcFunction)dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress");
        finish = getProc ? (FinishFunction)getProc("glFinish") : NULL;
        if (!finish) {
            fprintf(stderr, "present-wait: no glFinish in the current GL\n");
            abort();
        }
    }
    finish();
    ++framesWaited;
}
