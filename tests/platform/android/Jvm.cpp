#include "tests/platform/android/Jvm.h"

#include "tests/platform/android/TestGl.h"

#include <gtest/gtest.h>

#include <mutex>

extern "C" {
// Declared here so that registerGameNatives can take their addresses. With C linkage the linker
// compares names only, so a parameter list that differs from the definition's would link and then
// misread its arguments.
void Java_com_quillarbo_brightcupsgardens_AppActivity_initGameViaNative(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_myCppFunction(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_myInternetMessage(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_AvailAd(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_NotAvailAd(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_ShowBannerAd(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_HideBannerAd(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeSurfaceCreated(JNIEnv*, jclass, jstring, jstring);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeSurfaceChanged(JNIEnv*, jclass, jint, jint);
jboolean Java_com_quillarbo_brightcupsgardens_AppActivity_nativeDrawFrame(JNIEnv*, jclass, jlong);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesBegin(JNIEnv*, jclass, jint, jfloat,
                                                                         jfloat);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesMove(JNIEnv*, jclass, jintArray,
                                                                        jfloatArray, jfloatArray);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesEnd(JNIEnv*, jclass, jint, jfloat, jfloat);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesCancel(JNIEnv*, jclass, jintArray,
                                                                          jfloatArray, jfloatArray);
jboolean Java_com_quillarbo_brightcupsgardens_AppActivity_nativeKeyEvent(JNIEnv*, jclass, jint, jboolean);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnPause(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnResume(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnDestroy(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_Feedback_endGame(JNIEnv*, jclass);
}

#if defined(__SANITIZE_ADDRESS__)
// The JVM takes SIGSEGV for its own null checks and safepoints, and keeps what it allocates for
// the life of the process.
extern "C" const char* __asan_default_options() {
    // The sanitizer reads this as it starts up. The first option keeps its own SIGSEGV handler
    // out, the second lets the VM install one.
    return "handle_segv=0:allow_user_segv_handler=1";
}
extern "C" const char* __lsan_default_suppressions() {
    // One pattern to a line. It matches leaks with libjvm.so in their allocation stack; others are
    // still reported.
    return "leak:libjvm.so\n";
}
#endif

namespace jvm {
namespace {

// Guards no data of its own: it is there for the ordering that an unlock followed by a lock gives.
std::mutex baton;

// The Java side of handOff, bound to HostProbe, so that Java threads can take the same mutex.
void handOffNative(JNIEnv*, jclass) {
    handOff();
}

// Set once by Environment::SetUp. theProbe is a global reference, which stays valid across calls
// and threads until TearDown deletes it.
JavaVM* theVm = nullptr;
JNIEnv* theEnv = nullptr;
jclass theProbe = nullptr;

// JNINativeMethod wants non-const strings and an untyped pointer, hence the casts. They also hide
// the function's type from the compiler, so the signature must be matched by eye: "([I[F[F)V" is
// an int array and two float arrays, returning nothing.
template <class Function>
JNINativeMethod entry(const char* name, const char* signature, Function* function) {
    return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function)};
}

// The VM looks for natives in libraries that Java code has loaded. These are linked into the test
// program instead, so they are bound by address. The ASSERT macros return from the function they
// stand in, which therefore has to be void.
void registerGameNatives(JNIEnv* env) {
    const JNINativeMethod activity[] = {
        entry("initGameViaNative", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_initGameViaNative),
        entry("myCppFunction", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_myCppFunction),
        entry("myInternetMessage", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_myInternetMessage),
        entry("AvailAd", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_AvailAd),
        entry("NotAvailAd", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_NotAvailAd),
        entry("ShowBannerAd", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_ShowBannerAd),
        entry("HideBannerAd", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_HideBannerAd),
        entry("nativeSurfaceCreated", "(Ljava/lang/String;Ljava/lang/String;)V",
              Java_com_quillarbo_brightcupsgardens_AppActivity_nativeSurfaceCreated),
        entry("nativeSurfaceChanged", "(II)V",
              Java_com_quillarbo_brightcupsgardens_AppActivity_nativeSurfaceChanged),
        entry("nativeDrawFrame", "(J)Z", Java_com_quillarbo_brightcupsgardens_AppActivity_nativeDrawFrame),
        entry("nativeTouchesBegin", "(IFF)V",
              Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesBegin),
        entry("nativeTouchesMove", "([I[F[F)V",
              Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesMove),
        entry("nativeTouchesEnd", "(IFF)V",
              Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesEnd),
        entry("nativeTouchesCancel", "([I[F[F)V",
              Java_com_quillarbo_brightcupsgardens_AppActivity_nativeTouchesCancel),
        entry("nativeKeyEvent", "(IZ)Z", Java_com_quillarbo_brightcupsgardens_AppActivity_nativeKeyEvent),
        entry("nativeOnPause", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnPause),
        entry("nativeOnResume", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnResume),
        entry("nativeOnDestroy", "()V", Java_com_quillarbo_brightcupsgardens_AppActivity_nativeOnDestroy),
    };
    jclass activityClass = env->FindClass("com/quillarbo/brightcupsgardens/AppActivity");
    ASSERT_TRUE(activityClass);
    // RegisterNatives fails if the class declares no native method with an entry's name and
    // signature, so a table that has drifted from the Java class stops here.
    ASSERT_EQ(env->RegisterNatives(activityClass, activity, sizeof(activity) / sizeof(activity[0])), JNI_OK);
    env->DeleteLocalRef(activityClass);

    const JNINativeMethod feedback[] = {
        entry("endGame", "()V", Java_com_quillarbo_brightcupsgardens_Feedback_endGame)};
    jclass feedbackClass = env->FindClass("com/quillarbo/brightcupsgardens/Feedback");
    ASSERT_TRUE(feedbackClass);
    ASSERT_EQ(env->RegisterNatives(feedbackClass, feedback, 1), JNI_OK);
    env->DeleteLocalRef(feedbackClass);
}

// An environment rather than a fixture, because a process cannot create a second VM after
// destroying its first: all tests in one run share this one.
class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        // The options keep a pointer into this string, so it must live until the VM has been
        // created.
        std::string classPath = std::string("-Djava.class.path=") + DK_HOST_CLASSES;
        // Strict JNI checks; SIGINT and SIGTERM left to the test program; a small serial heap, since
        // CTest starts one VM per test, many at once.
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr},
                                  {const_cast<char*>("-Xmx64m"), nullptr},
                                  {const_cast<char*>("-XX:+UseSerialGC"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = sizeof(options) / sizeof(options[0]);
        args.options = options;
        // An option the VM does not know makes its creation fail instead of being silently
        // dropped.
        args.ignoreUnrecognized = JNI_FALSE;
        // The calling thread becomes attached to the new VM, and theEnv is its environment.
        ASSERT_EQ(JNI_CreateJavaVM(&theVm, reinterpret_cast<void**>(&theEnv), &args), JNI_OK);

        // FindClass gives a local reference, too short-lived for a global variable. If the class
        // is not found, NewGlobalRef passes the null on and the check below reports it.
        theProbe = static_cast<jclass>(
            theEnv->NewGlobalRef(theEnv->FindClass("com/quillarbo/brightcupsgardens/HostProbe")));
        ASSERT_TRUE(theProbe);
        const JNINativeMethod probeNatives[] = {entry("handOff", "()V", &handOffNative)};
        ASSERT_EQ(theEnv->RegisterNatives(theProbe, probeNatives, 1), JNI_OK);
        registerGameNatives(theEnv);
        testgl::registerNatives(theEnv);
    }

    // Does nothing when no VM was created. DestroyJavaVM waits for the remaining non-daemon Java
    // threads, so one left running would keep the test program from exiting.
    void TearDown() override {
        if (!theVm)
            return;
        theEnv->DeleteGlobalRef(theProbe);
        theVm->DestroyJavaVM();
        theVm = nullptr;
    }
};

// The initializer does the work, before main runs. gtest takes ownership of the object and deletes
// it, so nothing here does.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

// If one thread calls this after its writes and another calls it later, the second sees those
// writes. It waits for nobody to finish: the caller must already know that the other thread's work
// is done.
void handOff() {
    std::lock_guard lock(baton);
}

JavaVM* vm() {
    return theVm;
}
JNIEnv* env() {
    return theEnv;
}
jclass probe() {
    return theProbe;
}

void expectNoJavaException() {
    // Most JNI calls are not allowed while an exception is pending, so it is cleared here and
    // reported as a test failure that lets the test go on. It is printed first, since clearing
    // discards it.
    if (theEnv->ExceptionCheck()) {
        theEnv->ExceptionDescribe();
        theEnv->ExceptionClear();
        ADD_FAILURE() << "Java exception";
    }
}

std::u16string fromJava(jstring text) {
    // The characters are UTF-16 and need not end in a zero, so the length is asked for separately.
    // They are copied before the release, after which the pointer is no longer valid. The text
    // must not be null.
    const jchar* chars = theEnv->GetStringChars(text, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars), theEnv->GetStringLength(text));
    theEnv->ReleaseStringChars(text, chars);
    return out;
}

// Returns the recorded calls in order and leaves the record empty, so a second call straight after
// gives an empty list.
std::vector<std::u16string> takeCalls() {
    jmethodID take = theEnv->GetStaticMethodID(theProbe, "takeCalls", "()[Ljava/lang/String;");
    auto calls = static_cast<jobjectArray>(theEnv->CallStaticObjectMethod(theProbe, take));
    expectNoJavaException();
    std::vector<std::u16string> out;
    // If the Java call threw, the array is null and the result stays empty; the failure has been
    // reported above.
    for (jsize i = 0; calls && i < theEnv->GetArrayLength(calls); ++i) {
        auto call = static_cast<jstring>(theEnv->GetObjectArrayElement(calls, i));
        out.push_back(fromJava(call));
        // Freed on each turn, so that a long record does not pile up local references, of which
        // JNI guarantees room for only 16.
        theEnv->DeleteLocalRef(call);
    }
    theEnv->DeleteLocalRef(calls);
    return out;
}

} // namespace jvm
