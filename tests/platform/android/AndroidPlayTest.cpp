// The game library driven as an Android host drives it: SurfaceHost, a Java stand-in for the
// GLSurfaceView and its activity, calls the game's natives on its GL thread with a headless GL
// context current there, and pause, resume and end on the activity's thread (this one).

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/system/Log.h"
#include "game/app/Globals.h"
#include "game/cooking/step1/Donut_Level1.h"
#include "game/popups/RingAlertExtra.h"
#include "game/screens/Splash.h"
#include "tests/platform/android/Jvm.h"
#include "tests/platform/android/TestGl.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Vec2;
using jvm::expectNoJavaException;

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr double kFrame = 1.0 / 60;
// Loading, the title's entrance and play coming alive take about 13 s of game time.
constexpr int kTitleFrames = 20 * 60;
// Play leads to step 1 one second later.
constexpr int kPlayFrames = 90;
constexpr const char* kMusic = "bg_donut_game_happyday.mp3";

enum Phase { kDown = 0, kMove = 1, kUp = 2, kCancel = 3 };
// Android's KeyEvent key codes.
constexpr int kKeyBack = 4;
constexpr int kKeyVolumeUp = 24;

class AndroidPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(jvm::vm());
        env_ = jvm::env();
        resetGlobals();
        auto audio = std::make_unique<engine::RecordingAudio>([] { return Director::get().time(); });
        audio_ = audio.get();
        engine::setAudioEngine(std::move(audio));
        engine::setLogToStderr(std::getenv("DK_TEST_LOG") != nullptr);
        sink_ = engine::addLogSink([this](const std::string& tag, const std::string& line) {
            logLines_.push_back(tag + ": " + line);
        });
        // What the VM does when the activity loads the library.
        ASSERT_EQ(JNI_OnLoad(jvm::vm(), nullptr), JNI_VERSION_1_6);
        host_ = env_->FindClass("com/quillarbo/brightcupsgardens/SurfaceHost");
        ASSERT_TRUE(host_);
        jvm::takeCalls();
    }

    void TearDown() override {
        if (started_)
            end();
        env_->DeleteLocalRef(host_);
        engine::removeLogSink(sink_);
        engine::setAudioEngine(nullptr);
        resetGlobals();
    }

    // Looked up right before each call into SurfaceHost, whose threads then see what this one did.
    jmethodID method(const char* name, const char* signature) {
        jmethodID id = env_->GetStaticMethodID(host_, name, signature);
        EXPECT_TRUE(id) << name;
        jvm::handOff();
        return id;
    }

    // Right after each call: what SurfaceHost's threads did is seen here (the call waited for it).
    static void returned() {
        jvm::handOff();
        expectNoJavaException();
    }

    void start() {
        jstring folder = env_->NewStringUTF(dir_.path().c_str());
        jstring assets = env_->NewStringUTF(std::getenv("DK_ASSETS"));
        env_->CallStaticVoidMethod(host_, method("start", "(Ljava/lang/String;Ljava/lang/String;II)V"),
                                   folder, assets, kWidth, kHeight);
        returned();
        env_->DeleteLocalRef(folder);
        env_->DeleteLocalRef(assets);
        started_ = true;
    }

    bool drawFrames(int n) {
        jboolean going = env_->CallStaticBooleanMethod(host_, method("drawFrames", "(I)Z"), n);
        returned();
        return going == JNI_TRUE;
    }

    void drawFrameAgain() {
        env_->CallStaticBooleanMethod(host_, method("drawFrameAgain", "()Z"));
        returned();
    }

    void call(const char* name) {
        env_->CallStaticVoidMethod(host_, method(name, "()V"));
        returned();
    }

    void keep(int slot) {
        env_->CallStaticVoidMethod(host_, method("keep", "(I)V"), slot);
        returned();
    }

    void touch(Phase phase, int id, Vec2 view) {
        env_->CallStaticVoidMethod(host_, method("touch", "(IIFF)V"), phase, id, view.x, view.y);
        returned();
    }

    // One move or cancel event of several pointers, as MotionEvent reports them.
    void moveTogether(const std::vector<int>& ids, const std::vector<Vec2>& views) {
        together(kMove, ids, views);
    }
    void cancelTogether(const std::vector<int>& ids, const std::vector<Vec2>& views) {
        together(kCancel, ids, views);
    }
    void together(Phase phase, const std::vector<int>& ids, const std::vector<Vec2>& views) {
        const auto n = static_cast<jsize>(ids.size());
        jintArray idArray = env_->NewIntArray(n);
        jfloatArray xs = env_->NewFloatArray(n), ys = env_->NewFloatArray(n);
        env_->SetIntArrayRegion(idArray, 0, n, ids.data());
        for (jsize i = 0; i < n; ++i) {
            env_->SetFloatArrayRegion(xs, i, 1, &views[static_cast<size_t>(i)].x);
            env_->SetFloatArrayRegion(ys, i, 1, &views[static_cast<size_t>(i)].y);
        }
        env_->CallStaticVoidMethod(host_, method("touchTogether", "(I[I[F[F)V"), phase, idArray, xs, ys);
        returned();
        env_->DeleteLocalRef(idArray);
        env_->DeleteLocalRef(xs);
        env_->DeleteLocalRef(ys);
    }

    // A key's down and up, queued onto the GL thread; true when the game took both.
    bool key(int keyCode) {
        jboolean taken = env_->CallStaticBooleanMethod(host_, method("key", "(I)Z"), keyCode);
        returned();
        return taken == JNI_TRUE;
    }

    bool onAnotherThread(Phase phase, int id, Vec2 view) {
        jboolean drew = env_->CallStaticBooleanMethod(host_, method("onAnotherThread", "(IIFF)Z"), phase, id,
                                                      view.x, view.y);
        returned();
        return drew == JNI_TRUE;
    }

    void end() {
        call("end");
        started_ = false;
    }

    // What SurfaceHost's GL thread has done is done when its call returns: it waits for it.
    template <class T>
    static T* runningLayer() {
        engine::Scene* scene = Director::get().runningScene();
        if (!scene || scene->children().empty())
            return nullptr;
        return dynamic_cast<T*>(scene->children().front().get());
    }

    // A point of the world (from the bottom-left, in pixels: no design resolution) as Android
    // reports it, from the top-left of the view.
    static Vec2 toView(Vec2 world) { return {world.x, static_cast<float>(kHeight) - world.y}; }

    // Where the title's play button stands.
    static Vec2 playButton(const Splash& title) { return title.screen(377, 415); }

    template <class T>
    static T* childOf(engine::Node& parent) {
        for (const auto& child : parent.children())
            if (auto* found = dynamic_cast<T*>(child.get()))
                return found;
        return nullptr;
    }

    // The centre of a button of the exit question open over the title.
    static Vec2 exitButton(Splash& title, const std::string& picture) {
        RingAlertExtra* exit = childOf<RingAlertExtra>(title);
        EXPECT_TRUE(exit);
        for (const auto& button : exit ? exit->buttons : decltype(exit->buttons){})
            if (button.sprite->name() == picture) {
                engine::Size size = button.sprite->contentSize();
                return button.sprite->convertToWorldSpace({size.width / 2, size.height / 2});
            }
        ADD_FAILURE() << "no " << picture;
        return {};
    }

    // Frames until the title's play button is alive.
    Splash* untilPlayIsAlive() {
        Splash* title = runningLayer<Splash>();
        EXPECT_TRUE(title);
        for (int i = 0; title && i < kTitleFrames && !title->playEnabled; ++i)
            drawFrames(1);
        EXPECT_TRUE(title && title->playEnabled);
        return title;
    }

    bool logged(const std::string& text) const {
        for (const std::string& line : logLines_)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    JNIEnv* env_ = nullptr;
    jclass host_ = nullptr;
    TempDir dir_{"dk-android"};
    engine::RecordingAudio* audio_ = nullptr;
    std::vector<std::string> logLines_;
    int sink_ = 0;
    bool started_ = false;
};

TEST_F(AndroidPlayTest, PlaysFromTheTitleIntoStepOneThroughTheNatives) {
    start();
    EXPECT_TRUE(logged("main: appInit"));
    EXPECT_TRUE(logged("main: Portrait"));
    EXPECT_EQ(deviceOrientation, 2);
    EXPECT_EQ(Director::get().visibleSize().width, kWidth);
    EXPECT_EQ(Director::get().visibleSize().height, kHeight);
    ASSERT_TRUE(runningLayer<Splash>());

    ASSERT_TRUE(drawFrames(120));
    // The first frame steps one frame interval, every later one the time since the last.
    EXPECT_NEAR(Director::get().time(), 120 * kFrame, 1e-6);
    ASSERT_EQ(audio_->musicState(), engine::MusicState::State::Playing);

    call("pause");
    EXPECT_EQ(audio_->musicState(), engine::MusicState::State::Paused);
    EXPECT_EQ(audio_->count("pauseAllEffects"), 1);
    EXPECT_FALSE(Director::get().isAnimating());
    const unsigned long framesBefore = Director::get().frames();
    const double timeBefore = Director::get().time();
    // A frame the surface asks for meanwhile shows the scene as it stands.
    drawFrames(30);
    EXPECT_EQ(Director::get().frames(), framesBefore);
    EXPECT_EQ(Director::get().time(), timeBefore);

    call("resume");
    EXPECT_TRUE(Director::get().isAnimating());
    EXPECT_EQ(audio_->musicState(), engine::MusicState::State::Playing);
    EXPECT_EQ(audio_->musicFile(), kMusic);
    // The half second away is no game time.
    drawFrames(1);
    EXPECT_NEAR(Director::get().time(), timeBefore + kFrame, 1e-6);

    Splash* title = untilPlayIsAlive();
    ASSERT_TRUE(title);

    // A finger down and moving, in view pixels from the top-left, arrives in world points from
    // the bottom-left; the move event carries a pointer that was never down, which goes nowhere;
    // a cancel takes the finger away without a tap.
    touch(kDown, 7, {900, 620});
    moveTogether({7, 9}, {{880, 600}, {10, 10}});
    drawFrames(1);
    EXPECT_TRUE(logged("began: X= 900.000000  and  Y=1300.000000"));
    EXPECT_TRUE(logged("Move: X= 880.000000  and  Y=1320.000000"));
    EXPECT_FALSE(logged("Y=1910.000000"));
    cancelTogether({7}, {{880, 600}});
    drawFrames(1);

    // The back key is the game's, the volume keys the host's. On the title it asks the host
    // whether an interstitial is there and opens the exit question, which "No" closes.
    jvm::takeCalls();
    EXPECT_TRUE(key(kKeyBack));
    EXPECT_FALSE(key(kKeyVolumeUp));
    drawFrames(2);
    const std::vector<std::u16string> asked = jvm::takeCalls();
    EXPECT_NE(std::find(asked.begin(), asked.end(), u"isAvailAd()"), asked.end());
    const Vec2 no = toView(exitButton(*title, "BT_No.png"));
    touch(kDown, 1, no);
    touch(kUp, 1, no);
    drawFrames(2 * 60);
    EXPECT_FALSE(childOf<RingAlertExtra>(*title));

    const Vec2 play = toView(playButton(*title));
    // The finger goes down through the GL thread's queue, as the view's onTouchEvent queues it,
    // and comes up straight from a UI thread that calls the native itself. That thread's frame
    // is refused: only the GL thread has the context.
    touch(kDown, 3, play);
    drawFrames(1);
    const unsigned long framesAtTap = Director::get().frames();
    EXPECT_TRUE(onAnotherThread(kUp, 3, play));
    EXPECT_EQ(Director::get().frames(), framesAtTap);
    EXPECT_TRUE(logged("android: draw frame ignored: not on the GL thread"));
    drawFrames(kPlayFrames);
    EXPECT_EQ(LevelNumber, 1);
    ASSERT_TRUE(runningLayer<Donut_Level1>());
    // Step 1's banner and interstitial reach the Java host.
    const std::vector<std::u16string> calls = jvm::takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), u"showAd()"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), u"loadAdmob()"), calls.end());
}

TEST_F(AndroidPlayTest, ALostContextDrawsTheTitleAgainWithTheSamePixels) {
    start();
    ASSERT_TRUE(drawFrames(60));
    keep(0);
    call("loseContext");
    EXPECT_TRUE(logged("the GL context was lost"));
    // The same moment drawn again: nothing moves, so every pixel must come back.
    drawFrameAgain();
    keep(1);

    const std::vector<uint8_t>& before = testgl::keptScreen(0);
    const std::vector<uint8_t>& after = testgl::keptScreen(1);
    ASSERT_EQ(before.size(), size_t{kWidth} * kHeight * 4);
    ASSERT_EQ(after.size(), before.size());
    size_t differing = 0;
    std::set<uint32_t> colours;
    for (size_t i = 0; i < before.size(); i += 4) {
        differing += before[i] != after[i] || before[i + 1] != after[i + 1] || before[i + 2] != after[i + 2];
        colours.insert(uint32_t{before[i]} << 16 | uint32_t{before[i + 1]} << 8 | before[i + 2]);
    }
    EXPECT_EQ(differing, 0u);
    // A screen of pictures, not a cleared one.
    EXPECT_GT(colours.size(), 100u);

    // And the game goes on drawing.
    EXPECT_TRUE(drawFrames(30));
}

TEST_F(AndroidPlayTest, TheAppsEndShutsTheAudioDownAndALaterSurfaceStartsAfresh) {
    start();
    drawFrames(10);
    end();
    EXPECT_EQ(audio_->count("end"), 1);
    EXPECT_EQ(Director::get().runningScene(), nullptr);

    logLines_.clear();
    start();
    EXPECT_TRUE(logged("main: appInit"));
    drawFrames(2);
    EXPECT_TRUE(runningLayer<Splash>());
}

} // namespace
