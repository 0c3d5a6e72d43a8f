#pragma once

// The test-only natives of SurfaceHost, the Java stand-in for a GLSurfaceView: a headless GL
// context made current on the Java GL thread (as the view's EGL surface is), its screen bound
// before each frame, and copies of the screen kept for the test to compare.

#include <jni.h>

#include <cstdint>
#include <vector>

namespace testgl {

void registerNatives(JNIEnv* env);

// The RGBA screen (rows from the top) SurfaceHost.keepScreen(slot) kept; empty if none.
const std::vector<uint8_t>& keptScreen(int slot);

} // namespace testgl
