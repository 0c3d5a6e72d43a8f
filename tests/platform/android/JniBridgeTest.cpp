// The JNI bridge on a real JVM, started in this process: Java stand-ins for the host activity
// (compiled at build time) record what the game asks of them, and call the game's natives.

#include "engine/core/Director.h"
#include "engine/storage/Settings.h"
#include "engine/system/Platform.h"
#include "game/app/AdmobHelper.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"
#include "game/app/Host.h"
#include "game/app/Keys.h"
#include "platform/android/JniHost.h"
#include "tests/platform/android/Jvm.h"
#include "tests/support/GameTest.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Settings;
using jvm::expectNoJavaException;
using jvm::fromJava;
using testsupport::GameTest;

// Slash-separated, as JNI's FindClass takes class names. ConnectivityMayComeFromAClassOfItsOwn
// gives it to JniHost as the second of its two classes.
constexpr const char* kActivity = "com/quillarbo/brightcupsgardens/AppActivity";

// One UTF-16 unit per byte, which is right for ASCII alone: the two bytes of an accented letter
// would become two wrong characters instead of one.
std::u16string widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

// The VM and its HostProbe class live as long as the process, so SetUp puts back whatever an
// earlier test may have left in them. Tests that need another host replace the one JNI_OnLoad
// installed by calling setHost themselves.
class JniBridgeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(jvm::vm());
        env_ = jvm::env();
        // Drops calls recorded before this test; the tests compare whole lists, so a leftover one
        // would fail them.
        takeCalls();
        setConnected(false);
        // What the VM does when the host loads the library: the JNI host takes over.
        EXPECT_EQ(JNI_OnLoad(jvm::vm(), nullptr), JNI_VERSION_1_6);
    }

    static std::vector<std::u16string> takeCalls() { return jvm::takeCalls(); }

    void setConnected(bool connected) {
        jmethodID set = env_->GetStaticMethodID(jvm::probe(), "setConnected", "(Z)V");
        env_->CallStaticVoidMethod(jvm::probe(), set, static_cast<jboolean>(connected));
        expectNoJavaException();
    }

    // Java code calls the game's native `name`, here or on a Java thread of its own.
    void callNative(const char* name, bool newThread = false) {
        // Both Java methods take just the native's name and share a signature, so the call below
        // serves either. Tests read flags and recorded calls as soon as this returns.
        jmethodID call = env_->GetStaticMethodID(
            jvm::probe(), newThread ? "callNativeOnNewThread" : "callNative", "(Ljava/lang/String;)V");
        jstring text = env_->NewStringUTF(name);
        // The host's thread, if any, sees what this one did, and this one what it did.
        jvm::handOff();
        env_->CallStaticVoidMethod(jvm::probe(), call, text);
        jvm::handOff();
        expectNoJavaException();
        env_->DeleteLocalRef(text);
    }

    // Meant for comparing before and after: the VM has threads of its own, so the number alone
    // says little.
    int javaThreads() {
        jmethodID count = env_->GetStaticMethodID(jvm::probe(), "threadCount", "()I");
        jint n = env_->CallStaticIntMethod(jvm::probe(), count);
        expectNoJavaException();
        return n;
    }

    // A JNIEnv is valid only on the thread it belongs to, here the one that created the VM. Code
    // run on a std::thread in these tests must not use it.
    JNIEnv* env_ = nullptr;
};

TEST_F(JniBridgeTest, EveryHelperReachesItsHostMethodWithItsText) {
    // A game's name from the feed may hold characters past U+FFFF, which must arrive whole.
    const std::string link = "market://details?id=com.example.party&name=Donut \xF0\x9F\x8D\xA9 Party";
    // U+1F369 is four bytes in UTF-8 (F0 9F 8D A9) but the surrogate pair D83C DF69 in a Java
    // string. NewStringUTF expects modified UTF-8, where each half takes three bytes, so the plain
    // four bytes cannot simply be handed to it.
    const std::u16string javaLink = u"market://details?id=com.example.party&name=Donut \U0001F369 Party";
    struct Case {
        std::function<void()> call;
        std::u16string received;
    };
    // The loadApp case has characters of one, two, three and four UTF-8 bytes and two empty
    // strings. The first four arguments all differ, so a swapped pair among them would show as
    // well as a badly converted one.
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
        // takeCalls empties the record each time, so the list must hold exactly this helper's one
        // call: none, a second one or another method's fails.
        c.call();
        EXPECT_EQ(takeCalls(), std::vector<std::u16string>{c.received});
    }
}

TEST_F(JniBridgeTest, TheEnginesLinksPassTheLinkFilterAndItsMessageBoxesArriveWhole) {
    // An empty received text stands for a refused link, and the loop derives both expectations
    // from it: what openURL returns and whether the host is called.
    struct Case {
        std::string link;
        // What the host's openURL is given; empty: it is never called.
        std::u16string received;
    };
    // The refused links include a scheme in mixed case, which a case-sensitive comparison would
    // miss, and an https link with a line break inside, which a look at the scheme alone would let
    // through.
    const Case cases[] = {
        {"https://example.com/\xF0\x9F\x8D\xA9", u"openURL(\"https://example.com/\U0001F369\")"},
        // The phone's store app takes the store's own links.
        {"market://details?id=com.quillarbo.pizza", u"openURL(\"market://details?id=com.quillarbo.pizza\")"},
        {"javascript:alert(1)", u""},
        {"JavaScript://example.com/%0Aalert(1)", u""},
        {"file:///data/data/com.quillarbo.brightcupsgardens/settings.db", u""},
        {"intent://scan#Intent;scheme=zxing;end", u""},
        {"https://example.com/\nfile:///etc/passwd", u""},
    };
    for (const Case& c : cases) {
        // The return value must agree with what happened: true only for links the host was given.
        EXPECT_EQ(engine::openURL(c.link), !c.received.empty()) << c.link;
        EXPECT_EQ(takeCalls(), c.received.empty() ? std::vector<std::u16string>{}
                                                  : std::vector<std::u16string>{c.received})
            << c.link;
    }
    EXPECT_TRUE(logged("not opening \"javascript:alert(1)\""));

    // The engine takes the text first and the title second, while the host's method gets the title
    // first, so the two change places in the expected call.
    engine::messageBox("Your donut \xF0\x9F\x8D\xA9 is ready", "Cr\xC3\xA8me \xF0\x9F\x8D\xA9");
    EXPECT_EQ(takeCalls(),
              std::vector<std::u16string>{
                  u"showMessageBox(\"Cr\u00E8me \U0001F369\", \"Your donut \U0001F369 is ready\")"});
}

TEST_F(JniBridgeTest, MalformedTextArrivesWithReplacementCharacters) {
    // Truncated, surrogate and stray bytes: NewStringUTF would read past them or abort the VM.
    AdmobHelper::showMoreApps("a\xF0\x9F\x8D|\xED\xA0\x80|\x80");
    // F0 9F 8D is the start of a valid character cut short and becomes one U+FFFD. ED A0 80 would
    // encode the surrogate D800; A0 may not follow ED, so each of its three bytes is replaced. The
    // stray 80 gives the last one, and the plain characters between them survive.
    EXPECT_EQ(takeCalls(),
              std::vector<std::u16string>{u"showMoreApps(\"a\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\")"});
}

// Both questions must reach the host, as the two recorded calls show: an answer remembered from
// the first would still be false after the connection comes up.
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
        // The value given to both flags before the call, and the one expected in the native's own
        // flag after it. They are opposites in each case, so a native that does nothing fails.
        bool before, after;
    };
    // IsBannerShow runs against the natives' names: ShowBannerAd clears it and HideBannerAd sets
    // it.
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
        // The flag the native does not own must keep its starting value, which catches an entry
        // point wired to the wrong flag.
        const std::atomic<bool>* other = c.flag == &isAvail ? &IsBannerShow : &isAvail;
        EXPECT_EQ(other->load(), c.before) << c.native;
    }
    EXPECT_TRUE(takeCalls().empty());
}

// A round trip: Java calls the native, which calls loadApp on the Java host before it returns. The
// identifiers are compared with the game's own constants, in the order app, banner, interstitial,
// rewarded, with the last two arguments empty.
TEST_F(JniBridgeTest, InitGameHandsTheAdIdentifiersBackToJava) {
    callNative("initGameViaNative");
    EXPECT_EQ(takeCalls(), std::vector<std::u16string>{u"loadApp(\"" + widen(admobAppId) + u"\", \"" +
                                                       widen(admobBannerUnitId) + u"\", \"" +
                                                       widen(admobInterstitialUnitId) + u"\", \"" +
                                                       widen(admobRewardedUnitId) + u"\", \"\", \"\")"});
}

TEST_F(JniBridgeTest, AWatchedVideoUnlocksTheRequestedItem) {
    // The native takes no argument, so the item to unlock comes from this global, which must be
    // set before the call. Item 1 is checked too, to show that no other key is written in its
    // place.
    requestVideoItemIndex = 3;
    callNative("myCppFunction");
    EXPECT_TRUE(Settings::get().getBool(keys::V4VC_PlayVideo(3)));
    EXPECT_FALSE(Settings::get().getBool(keys::V4VC_PlayVideo(1)));
}

TEST_F(JniBridgeTest, MessageAndEndGameWaitForTheNextFrame) {
    callNative("myInternetMessage");
    callNative("endGame");
    // Both natives have returned by now, yet neither has had an effect. One frame then carries out
    // both, and the message still reaches the host although the game ends in that same frame.
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(engine::Director::get().hasEnded());

    // The engine's message box is the host's.
    frames(1);
    EXPECT_EQ(takeCalls(), std::vector<std::u16string>{u"showMessageBox(\"No Ad to show\", \"\")"});
    EXPECT_TRUE(engine::Director::get().hasEnded());
}

TEST_F(JniBridgeTest, EntryPointsCalledOnAJavaThreadOfTheHost) {
    requestVideoItemIndex = 5;
    // Each native gets a Java thread of its own, so none can rely on what an earlier one set up
    // for its thread.
    for (const char* native :
         {"HideBannerAd", "myCppFunction", "initGameViaNative", "myInternetMessage", "endGame"})
        callNative(native, true);

    // Flags, keys and calls back into Java happen on the host's thread, at once...
    EXPECT_TRUE(IsBannerShow);
    EXPECT_TRUE(Settings::get().getBool(keys::V4VC_PlayVideo(5)));
    std::vector<std::u16string> calls = takeCalls();
    // The next line reads calls[0], so the test must stop here if the list is empty. A size of one
    // also shows that the message box has not been sent yet.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind(u"loadApp(", 0), 0u);
    // ...engine calls on the main thread, at its next frame.
    EXPECT_FALSE(engine::Director::get().hasEnded());
    frames(1);
    EXPECT_EQ(takeCalls(), std::vector<std::u16string>{u"showMessageBox(\"No Ad to show\", \"\")"});
    EXPECT_TRUE(engine::Director::get().hasEnded());
}

TEST_F(JniBridgeTest, ANativeThreadIsAttachedForItsCallsAndDetachedWhenItEnds) {
    setConnected(true);
    int threadsBefore = javaThreads();
    bool connected = false;
    // The VM does not know a std::thread, so the helpers must attach it before they can call Java.
    // The lambda leaves env_ alone, as that belongs to the test's thread.
    std::thread game([&] {
        AdmobHelper::showMoreApps("https://example.com/\xF0\x9F\x8D\xA9");
        connected = AdmobHelper::isInternetConnected();
    });
    // After the join the thread is gone and its write to connected can be read. The thread count
    // is taken later still, so a thread left attached would raise it.
    game.join();
    EXPECT_TRUE(connected);
    EXPECT_EQ(takeCalls(), (std::vector<std::u16string>{u"showMoreApps(\"https://example.com/\U0001F369\")",
                                                        u"isConnected()"}));
    EXPECT_EQ(javaThreads(), threadsBefore);
}

TEST_F(JniBridgeTest, AMissingHostClassCallsNothing) {
    // Takes the place of the host that SetUp installed. JniHost looks for the connectivity method
    // in its second class and for the others in its first.
    setHost(std::make_unique<platform::JniHost>(jvm::vm(), "com/quillarbo/brightcupsgardens/NoSuchActivity",
                                                "com/quillarbo/brightcupsgardens/NoSuchActivity"));
    // With the probe answering true, the false expected below can only come from the class not
    // being found.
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
    // A failed FindClass leaves a Java exception pending, which would upset the next JNI call on
    // this thread unless it is cleared.
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(JniBridgeTest, MissingMethodsCallNothingAndThrownExceptionsAreCleared) {
    setHost(std::make_unique<platform::JniHost>(jvm::vm(), "com/quillarbo/brightcupsgardens/PartialHost",
                                                "com/quillarbo/brightcupsgardens/PartialHost"));
    AdmobHelper::showAd();
    AdmobHelper::showMoreApps("https://example.com");
    AdmobHelper::ShareImageJNI();
    AdmobHelper::loadAdmob();
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    // Nothing is left pending: the next call goes through.
    AdmobHelper::hideAd();

    // loadAdmob and isConnected are recorded before they throw, so they are in the list. The first
    // three helpers find no method and leave no trace in it.
    EXPECT_EQ(takeCalls(), (std::vector<std::u16string>{u"loadAdmob()", u"isConnected()", u"hideAd()"}));
    // The log gives the signature with the name because JNI looks methods up by both: a right name
    // with other parameter types is not found either.
    EXPECT_TRUE(logged("host method showAd()V not found"));
    EXPECT_TRUE(logged("host method showMoreApps(Ljava/lang/String;)V not found"));
    EXPECT_TRUE(logged("Java exception in loadAdmob: java.lang.IllegalStateException: no ad network"));
    EXPECT_TRUE(logged("Java exception in isConnected: java.lang.SecurityException: no network permission"));
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(JniBridgeTest, ConnectivityMayComeFromAClassOfItsOwn) {
    // PartialHost's own isConnected throws, as the test above shows, so a true answer here must
    // come from the second class.
    setHost(std::make_unique<platform::JniHost>(jvm::vm(), "com/quillarbo/brightcupsgardens/PartialHost",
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

    // The probe lists the symbol names the VM would look for, so the check follows the Java
    // classes.
    jmethodID symbols = env_->GetStaticMethodID(jvm::probe(), "nativeSymbols", "()[Ljava/lang/String;");
    auto names = static_cast<jobjectArray>(env_->CallStaticObjectMethod(jvm::probe(), symbols));
    expectNoJavaException();
    ASSERT_TRUE(names);
    // AppActivity's 18 natives and Feedback's endGame, the same 19 that Jvm.cpp registers. A new
    // native changes this number and that table.
    EXPECT_EQ(env_->GetArrayLength(names), 19);
    for (jsize i = 0; i < env_->GetArrayLength(names); ++i) {
        auto name = static_cast<jstring>(env_->GetObjectArrayElement(names, i));
        const char* chars = env_->GetStringUTFChars(name, nullptr);
        // dlsym needs the exact C name, so a native defined without extern "C" would not be found
        // under its mangled one.
        EXPECT_TRUE(dlsym(library, chars)) << chars;
        env_->ReleaseStringUTFChars(name, chars);
        // No Java caller is waiting for this code to return, so the VM does not free its local
        // references by itself; each is deleted by hand.
        env_->DeleteLocalRef(name);
    }
    env_->DeleteLocalRef(names);
}

} // namespace
