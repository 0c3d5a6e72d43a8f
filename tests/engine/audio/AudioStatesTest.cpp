// Both backends must agree on the music state rules, or a scene that checks
// isBackgroundMusicPlaying behaves differently in tests and on a desktop.
#include "TestSound.h"

#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"

#include <SDL_mixer.h>

#include <memory>
#include <sstream>

namespace {

// Mixer and MixerWithoutDevice build the same SdlMixerAudio class; they differ in the SDL driver
// that SetUp names before the engine is constructed.
enum class Backend { Recording, Mixer, MixerWithoutDevice };

const char* name(Backend backend) {
    switch (backend) {
    case Backend::Recording:
        return "Recording";
    case Backend::Mixer:
        return "Mixer";
    case Backend::MixerWithoutDevice:
        return "MixerWithoutDevice";
    }
    return "";
}

// googletest finds this by argument-dependent lookup, so a failure message shows the backend's
// name and not its raw bytes.
void PrintTo(Backend backend, std::ostream* out) {
    *out << name(backend);
}

class AudioStates : public audiotest::SoundFiles, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        // The base SetUp must run first: it overwrites SDL_AUDIODRIVER with "dummy", which would
        // undo the bad driver name if the two steps were swapped. It also puts "dummy" back for
        // the next test.
        SoundFiles::SetUp();
        if (GetParam() == Backend::MixerWithoutDevice)
            SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    }

    std::unique_ptr<engine::AudioEngine> make() const {
        if (GetParam() == Backend::Recording)
            return std::make_unique<engine::RecordingAudio>();
        return std::make_unique<engine::SdlMixerAudio>();
    }

    // Whether the mixer itself is sounding music; only asked while the device is open.
    static bool mixerSounding(engine::AudioEngine& audio) {
        // The cast gives null for a RecordingAudio, so a backend without a mixer answers false
        // here.
        auto* mixer = dynamic_cast<engine::SdlMixerAudio*>(&audio);
        if (!mixer || !mixer->hasDevice())
            return false;
        // SDL_mixer still reports paused music as playing, so both questions are needed to tell
        // sounding from paused.
        return Mix_PlayingMusic() && !Mix_PausedMusic();
    }
};

struct StateCase {
    const char* calls;
    bool playing;
    bool paused;
};

const StateCase kStateCases[] = {
    {"", false, false},
    {"play", true, false},
    {"play pause", false, true},
    {"play pause resume", true, false},
    {"play pause pause resume", true, false},
    {"play stop", false, false},
    {"play stop resume", false, false},
    {"resume", false, false},
    {"pause", false, false},
    {"pause resume", false, false},
    {"play pause play", true, false},
    {"play pause stop resume", false, false},
    {"play pause stop", false, false},
    {"play pause end", false, false},
    {"play end", false, false},
    {"play end play", true, false},
};

TEST_P(AudioStates, MusicFollowsTheStateTable) {
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(std::string("calls: \"") + c.calls + "\"");
        // A fresh engine for each row keeps one row's pause or stop from leaking into the next.
        auto audio = make();
        bool ended = false;
        std::istringstream calls(c.calls);
        for (std::string call; calls >> call;) {
            if (call == "play") {
                // Looping matters: the file lasts about a quarter of a second, and music played
                // once could run out before the checks below.
                audio->playBackgroundMusic(mp3, true);
            } else if (call == "pause") {
                audio->pauseBackgroundMusic();
            } else if (call == "resume") {
                audio->resumeBackgroundMusic();
            } else if (call == "stop") {
                audio->stopBackgroundMusic();
            } else {
                // A misspelt word in the table fails here instead of passing for "end", and the
                // assertion leaves the test without trying later rows.
                ASSERT_EQ(call, "end");
                audio->end();
                ended = true;
            }
        }
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.playing);
        EXPECT_EQ(audio->isBackgroundMusicPaused(), c.paused);
        // Without a device the rules still say "playing" after a play while nothing sounds, and
        // after end the mixer may not be asked, so both cases are left out.
        if (GetParam() == Backend::Mixer && !ended) {
            EXPECT_EQ(mixerSounding(*audio), c.playing);
        }
    }
}

TEST_P(AudioStates, EffectIdsAreDistinctAndUnknownIdsAreHarmless) {
    auto audio = make();
    int first = audio->playEffect(mp3, true);
    int second = audio->playEffect(mp3, true);
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    audio->stopEffect(0);
    audio->stopEffect(-1);
    // Both ids handed out so far lie below this one, so it stands for an id that was never given.
    audio->stopEffect(second + 100);
    audio->stopEffect(first);
    audio->stopEffect(first);
    audio->end();
    // Ids keep rising across end, so an id kept from before it cannot match a newer effect.
    EXPECT_GT(audio->playEffect(mp3), second);
}

TEST_P(AudioStates, EffectsVolumeIsClamped) {
    auto audio = make();
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 1);
    audio->setEffectsVolume(0.25f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.25f);
    audio->setEffectsVolume(1.5f);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 1);
    audio->setEffectsVolume(-1);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0);
}

// The lambda turns the parameter into the last part of the test name, as in
// Backends/AudioStates.EffectsVolumeIsClamped/Mixer, so the names must be unique and free of
// punctuation.
INSTANTIATE_TEST_SUITE_P(Backends, AudioStates,
                         ::testing::Values(Backend::Recording, Backend::Mixer, Backend::MixerWithoutDevice),
                         [](const auto& info) { return name(info.param); });

} // namespace
