// The natives the host's GLSurfaceView renderer and its activity call: the surface, the frames,
// touches, the back key, pause, resume and the app's end. AndroidApp says which thread each
// belongs on.

#include "platform/android/AndroidApp.h"
#include "platform/android/JniHost.h"
#include "platform/android/Utf16.h"

#include <jni.h>

#include <algorithm>
#include <string>

namespace {

// More fingers than a screen reports; the rest of a longer event is dropped.
constexpr jsize kMaxPointers = 16;

// Copies a Java string out as UTF-8, and gives an empty string for null. It asks the VM for the
// UTF-16 units and converts them here, because JNI's own UTF calls hand out modified UTF-8, where
// a character past U+FFFF is spelled as two encoded surrogates.
std::string fromJava(JNIEnv* env, jstring text) {
    if (!text)
        return {};
    const jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    // The two types differ in name only if their sizes agree; the cast below relies on that.
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // The region call copies into our own buffer, so there is nothing to release afterwards.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    return platform::utf16ToUtf8(utf16);
}

using PointerCall = void (platform::AndroidApp::*)(int id, engine::Vec2 view);

// Every pointer of a move or cancel event: ids and view pixels in three arrays of one length.
void eachPointer(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys, PointerCall call) {
    if (!ids || !xs || !ys)
        return;
    // The shortest array sets the count, so no copy below reads past a Java array or writes past
    // the stack arrays. With 3 ids, 3 xs and 2 ys, n is 2; with 20 of each it is 16.
    const jsize n =
        std::min({env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys), kMaxPointers});
    jint id[kMaxPointers];
    jfloat x[kMaxPointers], y[kMaxPointers];
    env->GetIntArrayRegion(ids, 0, n, id);
    env->GetFloatArrayRegion(xs, 0, n, x);
    env->GetFloatArrayRegion(ys, 0, n, y);
    // A failed copy leaves the stack arrays unfilled, so the whole event is dropped, not passed on
    // with random positions.
    if (platform::clearException(env, "touch arrays"))
        return;
    // One call per pointer, in the order of the arrays. The member pointer lets move and cancel
    // share this loop.
    for (jsize i = 0; i < n; ++i)
        (platform::AndroidApp::get().*call)(id[i], {x[i], y[i]});
}

} // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeSurfaceCreated(
    JNIEnv* env, jclass, jstring writableFolder, jstring assetRoot) {
    // Both names are converted before the call, so AndroidApp receives plain UTF-8 strings and no
    // JNI references.
    platform::AndroidApp::get().surfaceCreated(fromJava(env, writableFolder), fromJava(env, assetRoot));
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeSurfaceChanged(JNIEnv*, jclass,
                                                                                             jint width,
                                                                                             jint height) {
    platform::AndroidApp::get().surfaceChanged(width, height);
}

JNIEXPORT jboolean JNICALL
Java_com_quillarbo_brightcupsgardens_AppActivity_nativeDrawFrame(JNIEnv*, jclass, jlong frameTimeNanos) {
    return platform::AndroidApp::get().drawFrame(frameTimeNanos) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesBegin(JNIEnv*, jclass,
                                                                                           jint id, jfloat x,
                                                                                           jfloat y) {
    // A begin or an end carries one pointer, because Android reports each finger's down and up as
    // an event of its own. Moves and cancels come for several fingers at once and go through
    // eachPointer.
    platform::AndroidApp::get().touchBegan(id, {x, y});
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesMove(JNIEnv* env, jclass,
                                                                                          jintArray ids,
                                                                                          jfloatArray xs,
                                                                                          jfloatArray ys) {
    eachPointer(env, ids, xs, ys, &platform::AndroidApp::touchMoved);
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesEnd(JNIEnv*, jclass,
                                                                                         jint id, jfloat x,
                                                                                         jfloat y) {
    platform::AndroidApp::get().touchEnded(id, {x, y});
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesCancel(
    JNIEnv* env, jclass, jintArray ids, jfloatArray xs, jfloatArray ys) {
    // Takes the same path as a move, with the same limit on pointers and the same silent return
    // when an array is null.
    eachPointer(env, ids, xs, ys, &platform::AndroidApp::touchCancelled);
}

JNIEXPORT jboolean JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeKeyEvent(JNIEnv*, jclass,
                                                                                           jint keyCode,
                                                                                           jboolean pressed) {
    // A jboolean is a byte, so it is compared with JNI_TRUE to get a real bool, and the answer is
    // turned back the same way for the Java caller.
    return platform::AndroidApp::get().keyEvent(keyCode, pressed == JNI_TRUE) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnPause(JNIEnv*, jclass) {
    platform::AndroidApp::get().pause();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnResume(JNIEnv*, jclass) {
    platform::AndroidApp::get().resume();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnDestroy(JNIEnv*, jclass) {
    platform::AndroidApp::get().end();
}

} // extern "C"
