#pragma once

#include "game/app/Host.h"

#include <jni.h>

#include <array>
#include <string>

namespace platform {

// The host activity reached through JNI: every call goes to one static Java method, found by
// name and exact signature. The classes are looked up once, when the host is made, and kept as
// global references: a call from a native thread would otherwise search the system class loader,
// which on a phone does not know the app's classes. When a class or a method is missing the call
// does nothing (isConnected answers false). A Java exception is cleared and logged, never left
// pending. A thread unknown to the VM is attached on its first call and detached when it ends.
class JniHost : public Host {
public:
    // Class names in JNI's slash form. isConnected goes to internetClass, everything else to
    // activityClass; the two are usually the same class.
    JniHost(JavaVM* vm, const std::string& activityClass, const std::string& internetClass);
    ~JniHost() override;
    JniHost(const JniHost&) = delete;
    JniHost& operator=(const JniHost&) = delete;

    void hideAd() override;
    void showAd() override;
    void loadAdmob() override;
    void isAvailAd() override;
    void loadAdcolony_Reward() override;
    void setValueForCheckScreen(const std::string& value) override;
    void showMoreApps(const std::string& link) override;
    void loadApp(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                 const std::string& e, const std::string& f) override;
    void SaveImageAndroidJNI() override;
    void ShareImageJNI() override;
    bool isConnected() override;

    // The engine's open-URL and message box. Only links that pass the game's link filter reach
    // the host, as they are (a store link goes to the phone's store app); false for the others and
    // when the host has no openURL.
    bool openURL(const std::string& link);
    void showMessageBox(const std::string& title, const std::string& message);

private:
    enum Method {
        kHideAd,
        kShowAd,
        kLoadAdmob,
        kIsAvailAd,
        kLoadAdcolonyReward,
        kSetValueForCheckScreen,
        kShowMoreApps,
        kLoadApp,
        kSaveImage,
        kShareImage,
        kIsConnected,
        kOpenUrl,
        kShowMessageBox,
        kMethodCount
    };

    jclass findClass(JNIEnv* env, const std::string& name);
    void call(Method method, std::initializer_list<const std::string*> args = {});

    JavaVM* vm_;
    jclass activity_ = nullptr;
    jclass internet_ = nullptr;
    std::array<jmethodID, kMethodCount> methods_{};
};

// Makes the engine's open-URL and message box go to the JniHost in place (nothing when the host
// is another).
void routeLinksAndMessagesToHost();

// The calling thread's JNI environment, attaching the thread to the VM if it is not yet; null
// when the VM refuses.
JNIEnv* attachedEnv(JavaVM* vm);

// Clears a pending Java exception and logs it with `where`; true if there was one.
bool clearException(JNIEnv* env, const char* where);

} // namespace platform
