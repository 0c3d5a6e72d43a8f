/*
 * Replaces the program's allocation functions and two GL calls with versions that count while
 * `counting` is on in the calling thread, then hand on to the real ones. operator new goes through
 * countedNew to malloc, itself replaced here, so one new raises both newCalls and mallocCalls.
 * With tracing on, traceStack files the caller's stack in a fixed table, which printStacks later
 * sorts and names. The measuring code sets the switches and zeroes the counts; nothing here resets
 * them.
 */
#include "bench/CallCounting.h"

#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace call_counting {

// constinit rules out any initialiser at start-up or on a thread's first use, so malloc can read
// these from the program's first call on.
constinit thread_local bool counting = false;
constinit thread_local long newCalls = 0;
constinit thread_local long mallocCalls = 0;
constinit bool tracing = false;
constinit bool tracingMalloc = false;
constinit int pictureCount = 0;
constinit long drawsMade = 0;

} // namespace call_counting

using namespace call_counting;

namespace {

// Set while backtrace runs: its first call may load a library and allocate, which would come back
// into the hook and trace itself without end.
thread_local bool inHook = false;

// --where: the stacks of operator new calls, kept in fixed storage (the hook must not allocate).
constexpr int kDepth = 16;
constexpr int kMaxStacks = 512;
struct Stack {
    std::array<void*, kDepth> frames{};
    int depth = 0;
    long count = 0;
};
Stack stacks[kMaxStacks];
int stackCount = 0;

void traceStack() {
    if (!tracing || inHook)
        return;
    inHook = true;
    void* frames[kDepth + 2];
    // The two innermost entries, the hook's own, are dropped: 18 frames returned leave a depth of
    // 16, and 2 or fewer leave nothing to file.
    int depth = backtrace(frames, kDepth + 2) - 2;
    if (depth > 0) {
        Stack* found = nullptr;
        for (int i = 0; i < stackCount && !found; ++i)
            if (stacks[i].depth == depth &&
                std::equal(frames + 2, frames + 2 + depth, stacks[i].frames.begin()))
                found = &stacks[i];
        // Once 512 different stacks are held a new one is dropped, while those already known go on
        // counting.
        if (!found && stackCount < kMaxStacks) {
            found = &stacks[stackCount++];
            std::copy(frames + 2, frames + 2 + depth, found->frames.begin());
            found->depth = depth;
        }
        if (found)
            ++found->count;
    }
    inHook = false;
}

void* countedNew(std::size_t size) {
    if (counting) {
        ++newCalls;
        // With tracingMalloc on, the malloc below files the stack instead; doing it here too would
        // count the call twice.
        if (!tracingMalloc)
            traceStack();
    }
    // new has to return a real pointer even for size 0, where malloc may return null and be taken
    // for a failure.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* countedAlignedNew(std::size_t size, std::align_val_t align) {
    if (counting) {
        ++newCalls;
        if (!tracingMalloc)
            traceStack();
    }
    void* p = nullptr;
    if (posix_memalign(&p, std::max(sizeof(void*), static_cast<std::size_t>(align)), size ? size : 1) != 0)
        throw std::bad_alloc();
    return p;
}

} // namespace

extern "C" {
// glibc's own entry points. dlsym could allocate while looking the real ones up and so call back
// into these replacements.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    if (counting) {
        ++mallocCalls;
        if (tracingMalloc)
            traceStack();
    }
    return __libc_malloc(size);
}
// calloc, realloc and memalign raise mallocCalls but file no stack, so the stacks printed for
// malloc can add up to less than the count.
void* calloc(std::size_t n, std::size_t size) {
    if (counting)
        ++mallocCalls;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    if (counting)
        ++mallocCalls;
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) {
    if (counting)
        ++mallocCalls;
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    return memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    void* p = memalign(align, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}

// Pictures drawn in a frame: the distinct textures bound while counting. Draw calls can come
// down to this number through batching alone; below it only atlases go.
namespace {
constexpr int kMaxPictures = 1024;
GLuint picturesBound[kMaxPictures];
} // namespace

extern "C" void glBindTexture(GLenum target, GLuint texture) {
    using Bind = void (*)(GLenum, GLuint);
    // The program's own definition hides the library's, so RTLD_NEXT finds the next one in line;
    // it is looked up once.
    static auto real = reinterpret_cast<Bind>(dlsym(RTLD_NEXT, "glBindTexture"));
    // Texture 0 unbinds and is no picture. Only the first pictureCount entries are valid, so
    // setting the count to 0 empties the list; at 1024 it stops growing.
    if (counting && texture != 0 && pictureCount < kMaxPictures &&
        std::find(picturesBound, picturesBound + pictureCount, texture) == picturesBound + pictureCount)
        picturesBound[pictureCount++] = texture;
    real(target, texture);
}

// Every draw of the frame, those into render targets (a rubbed snapshot) included: the renderer's
// own count starts again with the screen's list and misses what a touch drew before it.
extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    using Draw = void (*)(GLenum, GLsizei, GLenum, const void*);
    static auto real = reinterpret_cast<Draw>(dlsym(RTLD_NEXT, "glDrawElements"));
    // glDrawArrays is not replaced, so the quads of the fill floor's Meter are not counted.
    if (counting)
        ++drawsMade;
    real(mode, count, type, indices);
}

void* operator new(std::size_t size) {
    return countedNew(size);
}
void* operator new[](std::size_t size) {
    return countedNew(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return countedAlignedNew(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return countedAlignedNew(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace call_counting {

// One line per frame of each stack: "function at file:line", through addr2line.
void printStacks(long frames) {
    std::sort(stacks, stacks + stackCount, [](const Stack& a, const Stack& b) { return a.count > b.count; });
    for (int s = 0; s < std::min(stackCount, 15); ++s) {
        // A stack met 240 times in 120 frames prints 2.00.
        std::printf("\n%.2f %s calls per frame from:\n", static_cast<double>(stacks[s].count) / frames,
                    tracingMalloc ? "malloc" : "operator new");
        for (int f = 0; f < stacks[s].depth; ++f) {
            Dl_info info{};
            // A frame holds the address after its call; one byte back lies within the call, so
            // addr2line names the calling line.
            void* at = static_cast<char*>(stacks[s].frames[f]) - 1;
            if (!dladdr(at, &info) || !info.dli_fname) {
                std::printf("    %p\n", at);
                continue;
            }
            char command[1024];
            // addr2line wants an offset within the file, so the load base is taken off.
            std::snprintf(
                command, sizeof command, "addr2line -C -f -p -e '%s' %#lx", info.dli_fname,
                static_cast<unsigned long>(static_cast<char*>(at) - static_cast<char*>(info.dli_fbase)));
            char line[1024] = {};
            FILE* pipe = popen(command, "r");
            // fgets keeps the newline in the line. When addr2line cannot be run the pipe yields
            // nothing, and the module and address are printed instead.
            if (pipe && std::fgets(line, sizeof line, pipe))
                std::printf("    %s", line);
            else
                std::printf("    %s+%p\n", info.dli_fname, at);
            if (pipe)
                pclose(pipe);
        }
    }
}

} // namespace call_counting
