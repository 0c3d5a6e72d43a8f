// The game library's JNI surface: what the host activity and the feedback class call by name,
// and JNI_OnLoad, which the VM calls when System.loadLibrary loads the library. The host may
// call any of these on its own thread; HostCalls makes that safe. The surface and lifecycle
// natives are in SurfaceEntries.cpp.

#include "game/app/Globals.h"
#include "game/app/Host.h"
#include "game/app/HostCalls.h"
#include "platform/android/JniHost.h"

#include <jni.h>

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // Looked up here, while the VM resolves classes through the loader that is loading this
    // library: the app's own, which later calls from native threads would not reach.
    setHost(std::make_unique<platform::JniHost>(vm, AppActivityClassName, InternetClassName));
    platform::routeLinksAndMessagesToHost();
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_initGameViaNative(JNIEnv*, jclass) {
    HostCalls::initGameViaNative();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_myCppFunction(JNIEnv*, jclass) {
    HostCalls::myCppFunction();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_myInternetMessage(JNIEnv*, jclass) {
    HostCalls::myInternetMessage();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_AvailAd(JNIEnv*, jclass) {
    HostCalls::AvailAd();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_NotAvailAd(JNIEnv*, jclass) {
    HostCalls::NotAvailAd();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_ShowBannerAd(JNIEnv*, jclass) {
    HostCalls::ShowBannerAd();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_AppActivity_HideBannerAd(JNIEnv*, jclass) {
    HostCalls::HideBannerAd();
}

JNIEXPORT void JNICALL Java_com_quillarbo_brightcupsgardens_Feedback_endGame(JNIEnv*, jclass) {
    HostCalls::endGame();
}

} // extern "C"
