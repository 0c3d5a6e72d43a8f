#include "tests/platform/android/TestGl.h"

#include "platform/headless/HeadlessGl.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace testgl {
namespace {

// Made, used and destroyed on the Java GL thread only.
std::unique_ptr<platform::HeadlessGl> context;
std::map<int, std::vector<uint8_t>> kept;

jboolean makeContextCurrent(JNIEnv*, jclass, jint width, jint height) {
    context = platform::HeadlessGl::create(width, height);
    return context ? JNI_TRUE : JNI_FALSE;
}

// The old context goes before a new one is made, so the new one may hand out its names again.
void destroyContext(JNIEnv*, jclass) {
    context.reset();
}

void bindScreen(JNIEnv*, jclass) {
    if (context)
        context->bindScreen();
}

void keepScreen(JNIEnv*, jclass, jint slot) {
    kept[slot] = context ? context->readPixels() : std::vector<uint8_t>{};
}

template <class Function>
JNINativeMethod entry(const char* name, const char* signature, Function* function) {
    return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

} // namespace

void registerNatives(JNIEnv* env) {
    const JNINativeMethod natives[] = {
        entry("makeContextCurrent", "(II)Z", &makeContextCurrent),
        entry("destroyContext", "()V", &destroyContext),
        entry("bindScreen", "()V", &bindScreen),
        entry("keepScreen", "(I)V", &keepScreen),
    };
    jclass host = env->FindClass("com/quillarbo/brightcupsgardens/SurfaceHost");
    ASSERT_TRUE(host);
    ASSERT_EQ(env->RegisterNatives(host, natives, sizeof(natives) / sizeof(natives[0])), JNI_OK);
    env->DeleteLocalRef(host);
}

const std::vector<uint8_t>& keptScreen(int slot) {
    static const std::vector<uint8_t> none;
    auto it = kept.find(slot);
    return it == kept.end() ? none : it->second;
}

} // namespace testgl
