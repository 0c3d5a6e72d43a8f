/*
 * Calls static Java methods of the host activity from C++ and turns their failures into log lines.
 * The constructor resolves classes and method IDs once; the void wrappers then go through call,
 * which attaches the thread, converts the strings and clears any exception, while isConnected
 * makes its own call because it needs an answer. A null entry in methods_ marks a method that
 * could not be found, and callers test it before using it. The free functions at the end of the
 * chain connect the engine's link and message handlers to whichever host is in place.
 */
#include "platform/android/JniHost.h"

#include "engine/system/Log.h"
#include "engine/system/Platform.h"
#include "game/app/LinkFilter.h"
#include "platform/android/Utf16.h"

namespace platform {
namespace {

constexpr const char* kTag = "JniHost";

// The signature is a JNI descriptor, with the parameter types in brackets and the return type
// after them: "(Ljava/lang/String;)V" takes one String and returns nothing, "()Z" returns a
// boolean. The lookup needs an exact match with the Java method.
struct Signature {
    const char* name;
    const char* signature;
};

// In the order of JniHost::Method.
constexpr Signature kSignatures[] = {
    {"hideAd", "()V"},
    {"showAd", "()V"},
    {"loadAdmob", "()V"},
    {"isAvailAd", "()V"},
    {"loadAdcolony_Reward", "()V"},
    {"setValueForCheckScreen", "(Ljava/lang/String;)V"},
    {"showMoreApps", "(Ljava/lang/String;)V"},
    {"loadApp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                "Ljava/lang/String;)V"},
    {"SaveImageAndroidJNI", "()V"},
    {"ShareImageJNI", "()V"},
    {"isConnected", "()Z"},
    {"openURL", "(Ljava/lang/String;)V"},
    {"showMessageBox", "(Ljava/lang/String;Ljava/lang/String;)V"},
};

// Detaches, when its thread ends, a thread that attachedEnv attached.
struct Attachment {
    // Stays null on threads that were attached already, such as Java's own, so that those are not
    // detached here.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm)
            vm->DetachCurrentThread();
    }
};
thread_local Attachment attachment;

// Goes through UTF-16 because NewStringUTF expects Java's modified UTF-8, which differs for
// characters above U+FFFF. The length counts UTF-16 units, so one emoji counts as 2. The result is
// a local reference, or null with an exception pending.
jstring newJavaString(JNIEnv* env, const std::string& text) {
    std::u16string utf16 = utf8ToUtf16(text);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
}

} // namespace

JNIEnv* attachedEnv(JavaVM* vm) {
    JNIEnv* env = nullptr;
    jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK)
        return env;
    // Only a detached thread can be helped by attaching it; another state, such as an unsupported
    // JNI version, is given up.
    if (state != JNI_EDETACHED) {
        engine::log(kTag, "GetEnv failed (%d)", static_cast<int>(state));
        return nullptr;
    }
    // A daemon, so that a game thread never holds the VM up when the app closes.
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        engine::log(kTag, "could not attach the thread to the VM");
        return nullptr;
    }
    // Set only after the attach succeeded; from here on the thread's end brings the detach.
    attachment.vm = vm;
    return env;
}

bool clearException(JNIEnv* env, const char* where) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown)
        return false;
    // Cleared before the description is fetched, because most JNI calls are not allowed while an
    // exception is pending.
    env->ExceptionClear();
    std::string text = "(no description)";
    jclass type = env->GetObjectClass(thrown);
    jmethodID toString = env->GetMethodID(type, "toString", "()Ljava/lang/String;");
    auto description = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    // toString may be missing or may throw in its turn. That second exception is cleared too, and
    // the placeholder text is logged.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (description) {
        if (const char* chars = env->GetStringUTFChars(description, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(description, chars);
        }
    }
    engine::log(kTag, "Java exception in %s: %s", where, text.c_str());
    if (description)
        env->DeleteLocalRef(description);
    // Freed by hand, since some callers, such as isConnected, open no local frame that would free
    // them.
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(thrown);
    return true;
}

jclass JniHost::findClass(JNIEnv* env, const std::string& name) {
    jclass local = env->FindClass(name.c_str());
    if (!local) {
        clearException(env, "FindClass");
        engine::log(kTag, "host class %s not found: its calls do nothing", name.c_str());
        return nullptr;
    }
    // The local reference ends with the current native call and belongs to one thread; the global
    // one can be kept in a member and used from other threads.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

JniHost::JniHost(JavaVM* vm, const std::string& activityClass, const std::string& internetClass) : vm_(vm) {
    JNIEnv* env = attachedEnv(vm_);
    if (!env)
        return;
    activity_ = findClass(env, activityClass);
    // Equal names share one global reference, which the destructor must then delete only once.
    internet_ = internetClass == activityClass ? activity_ : findClass(env, internetClass);
    for (int m = 0; m < kMethodCount; ++m) {
        jclass owner = m == kIsConnected ? internet_ : activity_;
        if (!owner)
            continue;
        // A failed lookup leaves an exception pending, which has to be cleared before the loop
        // looks up the next method.
        methods_[m] = env->GetStaticMethodID(owner, kSignatures[m].name, kSignatures[m].signature);
        if (!methods_[m]) {
            clearException(env, "GetStaticMethodID");
            engine::log(kTag, "host method %s%s not found: the call does nothing", kSignatures[m].name,
                        kSignatures[m].signature);
        }
    }
}

JniHost::~JniHost() {
    // Only from a thread the VM knows: attaching at process exit could block on a VM going down.
    JNIEnv* env = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
        return;
    if (internet_ && internet_ != activity_)
        env->DeleteGlobalRef(internet_);
    if (activity_)
        env->DeleteGlobalRef(activity_);
}

// Serves the void methods, all of them owned by activity_. The argument pointers are read before
// it returns, so the wrappers may pass addresses of their parameters.
void JniHost::call(Method method, std::initializer_list<const std::string*> args) {
    if (!methods_[method])
        return;
    JNIEnv* env = attachedEnv(vm_);
    if (!env)
        return;
    // A frame of its own, so a native thread that never returns to Java does not pile up
    // local references.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 1) != JNI_OK) {
        clearException(env, kSignatures[method].name);
        return;
    }
    // Six slots match loadApp, the longest call. A method with more arguments needs a larger
    // array, as the loop below does not check the bound.
    jvalue values[6] = {};
    size_t n = 0;
    for (const std::string* text : args) {
        jstring s = newJavaString(env, *text);
        if (!s) {
            clearException(env, kSignatures[method].name);
            env->PopLocalFrame(nullptr);
            return;
        }
        values[n++].l = s;
    }
    env->CallStaticVoidMethodA(activity_, methods_[method], values);
    // The exception is handled before the frame is popped, while the references it involves are
    // still valid.
    clearException(env, kSignatures[method].name);
    env->PopLocalFrame(nullptr);
}

void JniHost::hideAd() {
    call(kHideAd);
}
void JniHost::showAd() {
    call(kShowAd);
}
void JniHost::loadAdmob() {
    call(kLoadAdmob);
}
void JniHost::isAvailAd() {
    call(kIsAvailAd);
}
void JniHost::loadAdcolony_Reward() {
    call(kLoadAdcolonyReward);
}
void JniHost::setValueForCheckScreen(const std::string& value) {
    call(kSetValueForCheckScreen, {&value});
}
void JniHost::showMoreApps(const std::string& link) {
    call(kShowMoreApps, {&link});
}

void JniHost::loadApp(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                      const std::string& e, const std::string& f) {
    call(kLoadApp, {&a, &b, &c, &d, &e, &f});
}

void JniHost::SaveImageAndroidJNI() {
    call(kSaveImage);
}
void JniHost::ShareImageJNI() {
    call(kShareImage);
}

// The filter comes first, so a refused link is logged even when the host has no such method. True
// means that the link passed and the method exists; what the Java side did with it is not reported
// back.
bool JniHost::openURL(const std::string& link) {
    if (!links::isOpenable(link)) {
        engine::log(kTag, "not opening \"%s\": only http, https and store links open", link.c_str());
        return false;
    }
    if (!methods_[kOpenUrl])
        return false;
    call(kOpenUrl, {&link});
    return true;
}

void JniHost::showMessageBox(const std::string& title, const std::string& message) {
    call(kShowMessageBox, {&title, &message});
}

void routeLinksAndMessagesToHost() {
    // Through the host in place at the time of the call, so a replaced host is never reached.
    engine::setOpenUrlHandler([](const std::string& link) {
        auto* jni = dynamic_cast<JniHost*>(&host());
        return jni && jni->openURL(link);
    });
    // The engine passes the message first, the host's method takes the title first, so the two
    // change places here.
    engine::setMessageBoxHandler([](const std::string& message, const std::string& title) {
        if (auto* jni = dynamic_cast<JniHost*>(&host()))
            jni->showMessageBox(title, message);
    });
}

bool JniHost::isConnected() {
    if (!methods_[kIsConnected])
        return false;
    JNIEnv* env = attachedEnv(vm_);
    if (!env)
        return false;
    // Uses internet_, the class this method was looked up in; the ID must not be used with another
    // class.
    jboolean answer = env->CallStaticBooleanMethod(internet_, methods_[kIsConnected]);
    // After an exception the returned value means nothing, so this check comes before the answer
    // is read.
    if (clearException(env, "isConnected"))
        return false;
    return answer == JNI_TRUE;
}

} // namespace platform
