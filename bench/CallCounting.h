#pragma once

// The calls bench/scenes counts in a frame: operator new and malloc (both replaced here for the
// whole program, so this file links into `scenes` alone), the textures bound and the draws made.
// --where keeps the call stacks of the allocations as well.

namespace call_counting {

// Only the main thread's calls count, and only while `counting` is on.
extern constinit thread_local bool counting;
extern constinit thread_local long newCalls;
extern constinit thread_local long mallocCalls;
// Kept while `counting` is on; the measuring loop zeroes them before each frame.
extern constinit int pictureCount;
extern constinit long drawsMade;
// --where: keep the stacks of the counted operator new calls, or with tracingMalloc of malloc's.
extern constinit bool tracing;
extern constinit bool tracingMalloc;

// The most frequent stacks kept, each call's count divided by `frames`.
void printStacks(long frames);

} // namespace call_counting
