// The JNI bridge on a real JVM, started in this process: Java stand-ins for the host activity
// (compiled at build time) record what the game asks of them, and call the game's natives.

#include "engine/core/Director.h"
#include "engine/storage/Settings.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/Host.h"
#include "game/app/Keys.h"
#include "platform/android/JniHost.h"
#include "tests/support/GameTest.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

// The game library's JNI surface (platform/android/NativeEntries.cpp, built into this program):
// registered with the VM below, as System.loadLibrary would bind it on a phone.
extern "C" {
jint JNI_OnLoad(JavaVM* vm, void* reserved);
void Java_com_quillarbo_brightcupsgardens_AppActivity_initGameViaNative(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_myCppFunction(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_myInternetMessage(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_AvailAd(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_NotAvailAd(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_ShowBannerAd(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_AppActivity_HideBannerAd(JNIEnv*, jclass);
void Java_com_quillarbo_brightcupsgardens_Feedback_endGame(JNIEnv*, jclass);
}

#if defined(__SANITIZE_ADDRESS__)
// The JVM takes SIGSEGV for its own null checks and safepoints, and keeps what it allocates for
// the life of the process.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}
#endif

namespace {

using engine::Settings;
using testsupport::GameTest;

constexpr const char* kActivity = "com/quillarbo/brightcupsgardens/AppActivity";

// The one VM a process may have, for the whole test program.
class Jvm : public ::testing::Environment {
public:
    static JavaVM* vm;
    static JNIEnv* env;
    static jclass probe;

    void SetUp() override {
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
        args.ignoreUnrecognized = JNI_FALSE;
        ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args), JNI_OK);

        probe = static_cast<jclass>(
            env->NewGlobalRef(env->FindClass("com/quillarbo/brightcupsgardens/HostProbe")));
        ASSERT_TRUE(probe);
        jclass activity = env->FindClass(kActivity);
        ASSERT_TRUE(activity);
        const JNINativeMethod natives[] = {
            {const_cast<char*>("initGameViaNative"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quillarbo_brightcupsgardens_AppActivity_initGameViaNative)},
            {const_cast<char*>("myCppFunction"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quillarbo_brightcupsgardens_AppActivity_myCppFunction)},
            {const_cast<char*>("myInternetMessage"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quillarbo_brightcupsgardens_AppActivity_myInternetMessage)},
            {const_cast<char*>("AvailAd"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quillarbo_brightcupsgardens_AppActivity_AvailAd)},
            {const_cast<char*>("NotAvailAd"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quillarbo_brightcupsgardens_AppActivity_NotAvailAd)},
            {const_cast<char*>("ShowBannerAd"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quillarbo_brightcupsgardens_AppActivity_ShowBannerAd)},
            {const_cast<char*>("HideBannerAd"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quillarbo_brightcupsgardens_AppActivity_HideBannerAd)},
        };
        ASSERT_EQ(env->RegisterNatives(activity, natives, sizeof(natives) / sizeof(natives[0])), JNI_OK);
        jclass feedback = env->FindClass("com/quillarbo/brightcupsgardens/Feedback");
        ASSERT_TRUE(feedback);
        const JNINativeMethod endGame[] = {
            {const_cast<char*>("endGame"), const_cast<char*>("()V"),
             reinterpret_cast<void*>(&Java_com_quillarbo_brightcupsgardens_Feedback_endGame)}};
        ASSERT_EQ(env->RegisterNatives(feedback, endGame, 1), JNI_OK);
        env->DeleteLocalRef(activity);
        env->DeleteLocalRef(feedback);
    }

    void TearDown() override {
        if (!vm)
            return;
        env->DeleteGlobalRef(probe);
        vm->DestroyJavaVM();
        vm = nullptr;
    }
};

JavaVM* Jvm::vm = nullptr;
JNIEnv* Jvm::env = nullptr;
jclass Jvm::probe = nullptr;

[[maybe_unused]] auto* const jvmEnvironment = ::testing::AddGlobalTestEnvironment(new Jvm);

// Fails the test on a Java exception left by the probe, with its description.
void expectNoJavaException() {
    if (Jvm::env->ExceptionCheck()) {
        Jvm::env->ExceptionDescribe();
        Jvm::env->ExceptionClear();
        ADD_FAILURE() << "Java exception";
    }
}

std::u16string fromJava(jstring text) {
    const jchar* chars = Jvm::env->GetStringChars(text, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars), Jvm::env->GetStringLength(text));
    Jvm::env->ReleaseStringChars(text, chars);
    return out;
}

std::u16string widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

class JniBridgeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(Jvm::vm);
        env_ = Jvm::env;
        takeCalls();
        setConnected(false);
        // What the VM does when the host loads the library: the JNI host takes over.
        EXPECT_EQ(JNI_OnLoad(Jvm::vm, nullptr), JNI_VERSION_1_6);
    }

    // The calls Java's hosts received since the last take, in order.
    std::vector<std::u16string> takeCalls() {
        jmethodID take = env_->GetStaticMethodID(Jvm::probe, "takeCalls", "()[Ljava/lang/String;");
        auto calls = static_cast<jobjectArray>(env_->CallStaticObjectMethod(Jvm::probe, take));
        expectNoJavaException();
        std::vector<std::u16string> out;
        for (jsize i = 0; calls && i < env_->GetArrayLength(calls); ++i) {
            auto call = static_cast<jstring>(env_->GetObjectArrayElement(calls, i));
            out.push_back(fromJava(call));
            env_->DeleteLocalRef(call);
        }
        env_->DeleteLocalRef(calls);
        return out;
    }

    void setConnected(bool connected) {
        jmethodID set = env_->GetStaticMethodID(Jvm::probe, "setConnected", "(Z)V");
        env_->CallStaticVoidMethod(Jvm::probe, set, static_cast<jboolean>(connected));
        expectNoJavaException();
    }

    // Java code calls the game's native `name`, here or on a Java thread of its own.
    void callNative(const char* name, bool newThread = false) {
        jmethodID call = env_->GetStaticMethodID(
            Jvm::probe, newThread ? "callNativeOnNewThread" : "callNative", "(Ljava/lang/String;)V");
        jstring text = env_->NewStringUTF(name);
        env_->CallStaticVoidMethod(Jvm::probe, call, text);
        expectNoJavaException();
        env_->DeleteLocalRef(text);
    }

    int javaThreads() {
        jmethodID count = env_->GetStaticMethodID(Jvm::probe, "threadCount", "()I");
        jint n = env_->CallStaticIntMethod(Jvm::probe, count);
        expectNoJavaException();
        return n;
    }

    JNIEnv* env_ = nullptr;
};

TEST_F(JniBridgeTest, EveryHelperReachesItsHostMethodWithItsText) {
    // A game's name from the feed may hold characters past U+FFFF, which must arrive whole.
    const std::string link = "market://details?id=com.example.party&name=Donut \xF0\x9F\x8D\xA9 Party";
    const std::u16string javaLink = u"market://details?id=com.example.party&name=Donut \U0001F369 Party";
    struct Case {
        std::function<void()> call;
        std::u16string received;
    };
    const Case cases[] = {
        {&AdmobHelper::hideAd, u"hideAd()"},
        {&AdmobHelper::showAd, u"showAd()"},
        {&AdmobHelper::loadAdmob, u"loadAdmob()"},
        {&AdmobHelper::isAvailAd, u"isAvailAd()"},
        {&AdmobHelper::loadAdcolony_Reward, u"loadAdcolony_Reward()"},
        {[] { AdmobHelper::setValueForCheckScreen("closeApp"); }, u"setValueForCheckScreen(\"closeApp\")"},
        {[&] { AdmobHelper::showMoreApps(link); }, u"showMoreApps(\"" + javaLink + u"\")"},
        {[] { AdmobHelper::loadApp("app", "Cr\xC3\xA8me", "\xE7\x94\x9C", "\xF0\x9F\x8D\xA9", "", ""); },
         u"loadApp(\"app\", \"Cr\u00E8me\", \"\u751C\", \"\U0001F369\", \"\", \"\")"},
        {&AdmobHelper::SaveImageAndroidJNI, u"SaveImageAndroidJNI()"},
        {&AdmobHelper::ShareImageJNI, u"ShareImageJNI()"},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(takeCalls(), std::vector<std::u16string>{c.received});
    }
}

TEST_F(JniBridgeTest, MalformedTextArrivesWithReplacementCharacters) {
    // Truncated, surrogate and stray bytes: NewStringUTF would read past them or abort the VM.
    AdmobHelper::showMoreApps("a\xF0\x9F\x8D|\xED\xA0\x80|\x80");
    EXPECT_EQ(takeCalls(),
              std::vector<std::u16string>{u"showMoreApps(\"a\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\")"});
}

TEST_F(JniBridgeTest, InternetConnectedIsTheHostsAnswer) {
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    setConnected(true);
    EXPECT_TRUE(AdmobHelper::isInternetConnected());
    EXPECT_EQ(takeCalls(), (std::vector<std::u16string>{u"isConnected()", u"isConnected()"}));
}

TEST_F(JniBridgeTest, FlagEntryPointsWriteTheirFlagAtOnce) {
    struct Case {
        const char* native;
        const std::atomic<bool>* flag;
        bool before, after;
    };
    const Case cases[] = {
        {"AvailAd", &isAvail, false, true},
        {"NotAvailAd", &isAvail, true, false},
        {"ShowBannerAd", &IsBannerShow, true, false},
        {"HideBannerAd", &IsBannerShow, false, true},
    };
    for (const Case& c : cases) {
        isAvail = IsBannerShow = c.before;
        callNative(c.native);
        EXPECT_EQ(c.flag->load(), c.after) << c.native;
        const std::atomic<bool>* other = c.flag == &isAvail ? &IsBannerShow : &isAvail;
        EXPECT_EQ(other->load(), c.before) << c.native;
    }
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(JniBridgeTest, InitGameHandsTheAdIdentifiersBackToJava) {
    callNative("initGameViaNative");
    EXPECT_EQ(takeCalls(), std::vector<std::u16string>{u"loadApp(\"" + widen(admobAppId) + u"\", \"" +
                                                       widen(admobBannerUnitId) + u"\", \"" +
                                                       widen(admobInterstitialUnitId) + u"\", \"" +
                                                       widen(admobRewardedUnitId) + u"\", \"\", \"\")"});
}

TEST_F(JniBridgeTest, AWatchedVideoUnlocksTheRequestedItem) {
    requestVideoItemIndex = 3;
    callNative("myCppFunction");
    EXPECT_TRUE(Settings::get().getBool(keys::V4VC_PlayVideo(3)));
    EXPECT_FALSE(Settings::get().getBool(keys::V4VC_PlayVideo(1)));
}

TEST_F(JniBridgeTest, MessageAndEndGameWaitForTheNextFrame) {
    callNative("myInternetMessage");
    callNative("endGame");
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_FALSE(engine::Director::get().hasEnded());

    frames(1);
    ASSERT_EQ(messageBoxes().size(), 1u);
    EXPECT_EQ(messageBoxes()[0].title, "No Ad to show");
    EXPECT_EQ(messageBoxes()[0].message, "");
    EXPECT_TRUE(engine::Director::get().hasEnded());
}

TEST_F(JniBridgeTest, EntryPointsCalledOnAJavaThreadOfTheHost) {
    requestVideoItemIndex = 5;
    for (const char* native :
         {"HideBannerAd", "myCppFunction", "initGameViaNative", "myInternetMessage", "endGame"})
        callNative(native, true);

    // Flags, keys and calls back into Java happen on the host's thread, at once...
    EXPECT_TRUE(IsBannerShow);
    EXPECT_TRUE(Settings::get().getBool(keys::V4VC_PlayVideo(5)));
    std::vector<std::u16string> calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind(u"loadApp(", 0), 0u);
    // ...engine calls on the main thread, at its next frame.
    EXPECT_TRUE(messageBoxes().empty());
    EXPECT_FALSE(engine::Director::get().hasEnded());
    frames(1);
    EXPECT_EQ(messageBoxes().size(), 1u);
    EXPECT_TRUE(engine::Director::get().hasEnded());
}

TEST_F(JniBridgeTest, ANativeThreadIsAttachedForItsCallsAndDetachedWhenItEnds) {
    setConnected(true);
    int threadsBefore = javaThreads();
    bool connected = false;
    std::thread game([&] {
        AdmobHelper::showMoreApps("https://example.com/\xF0\x9F\x8D\xA9");
        connected = AdmobHelper::isInternetConnected();
    });
    game.join();
    EXPECT_TRUE(connected);
    EXPECT_EQ(takeCalls(), (std::vector<std::u16string>{u"showMoreApps(\"https://example.com/\U0001F369\")",
                                                        u"isConnected()"}));
    EXPECT_EQ(javaThreads(), threadsBefore);
}

TEST_F(JniBridgeTest, AMissingHostClassCallsNothing) {
    setHost(std::make_unique<platform::JniHost>(Jvm::vm, "com/quillarbo/brightcupsgardens/NoSuchActivity",
                                                "com/quillarbo/brightcupsgardens/NoSuchActivity"));
    setConnected(true);
    AdmobHelper::hideAd();
    AdmobHelper::showAd();
    AdmobHelper::loadAdmob();
    AdmobHelper::isAvailAd();
    AdmobHelper::loadAdcolony_Reward();
    AdmobHelper::setValueForCheckScreen("closeApp");
    AdmobHelper::showMoreApps("https://example.com");
    AdmobHelper::loadApp("a", "b", "c", "d", "", "");
    AdmobHelper::SaveImageAndroidJNI();
    AdmobHelper::ShareImageJNI();
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(logged("host class com/quillarbo/brightcupsgardens/NoSuchActivity not found"));
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(JniBridgeTest, MissingMethodsCallNothingAndThrownExceptionsAreCleared) {
    setHost(std::make_unique<platform::JniHost>(Jvm::vm, "com/quillarbo/brightcupsgardens/PartialHost",
                                                "com/quillarbo/brightcupsgardens/PartialHost"));
    AdmobHelper::showAd();
    AdmobHelper::showMoreApps("https://example.com");
    AdmobHelper::ShareImageJNI();
    AdmobHelper::loadAdmob();
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    // Nothing is left pending: the next call goes through.
    AdmobHelper::hideAd();

    EXPECT_EQ(takeCalls(), (std::vector<std::u16string>{u"loadAdmob()", u"isConnected()", u"hideAd()"}));
    EXPECT_TRUE(logged("host method showAd()V not found"));
    EXPECT_TRUE(logged("host method showMoreApps(Ljava/lang/String;)V not found"));
    EXPECT_TRUE(logged("Java exception in loadAdmob: java.lang.IllegalStateException: no ad network"));
    EXPECT_TRUE(logged("Java exception in isConnected: java.lang.SecurityException: no network permission"));
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(JniBridgeTest, ConnectivityMayComeFromAClassOfItsOwn) {
    setHost(std::make_unique<platform::JniHost>(Jvm::vm, "com/quillarbo/brightcupsgardens/PartialHost",
                                                kActivity));
    setConnected(true);
    AdmobHelper::hideAd();
    EXPECT_TRUE(AdmobHelper::isInternetConnected());
    EXPECT_EQ(takeCalls(), (std::vector<std::u16string>{u"hideAd()", u"isConnected()"}));
}

TEST_F(JniBridgeTest, TheGameLibraryExportsEveryNativeOfTheHostClasses) {
    // Loaded as the VM loads it, with every symbol bound now: a name the VM would not find, or
    // a symbol the library lacks, shows here rather than on a phone.
    void* library = dlopen(DK_GAME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    EXPECT_TRUE(dlsym(library, "JNI_OnLoad"));

    jmethodID symbols = env_->GetStaticMethodID(Jvm::probe, "nativeSymbols", "()[Ljava/lang/String;");
    auto names = static_cast<jobjectArray>(env_->CallStaticObjectMethod(Jvm::probe, symbols));
    expectNoJavaException();
    ASSERT_TRUE(names);
    EXPECT_EQ(env_->GetArrayLength(names), 8);
    for (jsize i = 0; i < env_->GetArrayLength(names); ++i) {
        auto name = static_cast<jstring>(env_->GetObjectArrayElement(names, i));
        const char* chars = env_->GetStringUTFChars(name, nullptr);
        EXPECT_TRUE(dlsym(library, chars)) << chars;
        env_->ReleaseStringUTFChars(name, chars);
        env_->DeleteLocalRef(name);
    }
    env_->DeleteLocalRef(names);
}

} // namespace
