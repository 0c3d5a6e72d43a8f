/*
 * Checks the audio backend that plays nothing and keeps a list of the calls made to it, which
 * other tests can then query. The first two tests drive an engine directly, then read back its
 * records, counts and music state. The last goes through the process-wide engine that
 * setAudioEngine installs and engine::audio returns. That engine is shared state, so the test puts
 * the default back when it is done with its own.
 */
#include "engine/audio/RecordingAudio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::RecordingAudio;

TEST(RecordingAudio, KeepsTimesAndArgumentsInOrder) {
    double now = 0.5;
    // The clock reads now by reference, so changing the variable between calls sets the time of
    // the records that follow.
    RecordingAudio audio([&] { return now; });
    int button = audio.playEffect("button.mp3");
    now = 1.25;
    int powder = audio.playEffect("add_powder.mp3", true, 1.5f, -0.5f, 0.25f);
    audio.setEffectsVolume(0.3f);
    now = 2;
    audio.stopEffect(powder);
    audio.playBackgroundMusic("bg.mp3", true);

    const auto& calls = audio.calls();
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_EQ(calls.size(), 5u);

    EXPECT_EQ(calls[0].call, "playEffect");
    EXPECT_DOUBLE_EQ(calls[0].time, 0.5);
    EXPECT_EQ(calls[0].file, "button.mp3");
    EXPECT_FALSE(calls[0].loop);
    EXPECT_FLOAT_EQ(calls[0].pitch, 1);
    EXPECT_FLOAT_EQ(calls[0].pan, 0);
    EXPECT_FLOAT_EQ(calls[0].gain, 1);
    // The record's value holds the id that playEffect returned, as a float; for setEffectsVolume
    // the same field holds the volume.
    EXPECT_FLOAT_EQ(calls[0].value, static_cast<float>(button));

    EXPECT_DOUBLE_EQ(calls[1].time, 1.25);
    EXPECT_TRUE(calls[1].loop);
    EXPECT_FLOAT_EQ(calls[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(calls[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(calls[1].gain, 0.25f);

    EXPECT_EQ(calls[2].call, "setEffectsVolume");
    EXPECT_FLOAT_EQ(calls[2].value, 0.3f);

    // A stop names the file its id was played with.
    EXPECT_EQ(calls[3].call, "stopEffect");
    EXPECT_DOUBLE_EQ(calls[3].time, 2);
    EXPECT_EQ(calls[3].file, "add_powder.mp3");
    EXPECT_FLOAT_EQ(calls[3].value, static_cast<float>(powder));

    EXPECT_EQ(calls[4].call, "playBackgroundMusic");
    EXPECT_EQ(calls[4].file, "bg.mp3");
    EXPECT_TRUE(calls[4].loop);
    EXPECT_EQ(audio.musicFile(), "bg.mp3");
}

TEST(RecordingAudio, HelpersCountAndClear) {
    RecordingAudio audio;
    audio.playEffect("a.mp3");
    audio.playEffect("b.mp3");
    int looped = audio.playEffect("a.mp3", true);
    audio.stopEffect(looped);
    // No effect here has id 99. The stop is still recorded, but under no known file, which is why
    // stopEffect counts 2 in total and 1 for "a.mp3".
    audio.stopEffect(99);
    audio.playBackgroundMusic("bg.mp3", true);
    audio.pauseBackgroundMusic();

    EXPECT_EQ(audio.effectsPlayed(), (std::vector<std::string>{"a.mp3", "b.mp3", "a.mp3"}));
    EXPECT_EQ(audio.count("playEffect"), 3);
    EXPECT_EQ(audio.count("playEffect", "a.mp3"), 2);
    EXPECT_EQ(audio.count("stopEffect", "a.mp3"), 1);
    EXPECT_EQ(audio.count("stopEffect"), 2);
    EXPECT_EQ(audio.musicState(), engine::MusicState::State::Paused);

    // Clearing forgets the records only: the music stays paused and ids keep counting.
    audio.clear();
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_EQ(audio.musicState(), engine::MusicState::State::Paused);
    EXPECT_GT(audio.playEffect("c.mp3"), looped);
    // The id was stopped and its record cleared, yet it still resolves to "a.mp3", so the link
    // from id to file outlives both.
    audio.stopEffect(looped);
    EXPECT_EQ(audio.count("stopEffect", "a.mp3"), 1);
}

TEST(AudioEngineInUse, DefaultsToRecordingAndCanBeReplaced) {
    // Passing null brings in a default engine, whatever an earlier test left installed.
    engine::setAudioEngine(nullptr);
    EXPECT_NE(dynamic_cast<RecordingAudio*>(&engine::audio()), nullptr);
    engine::audio().playEffect("button.mp3");

    auto mine = std::make_unique<RecordingAudio>([] { return 7.0; });
    // Taken before the move, because ownership passes to the setter and mine is null afterwards.
    RecordingAudio* raw = mine.get();
    engine::setAudioEngine(std::move(mine));
    EXPECT_EQ(&engine::audio(), raw);
    engine::audio().playEffect("button.mp3");
    // One record, not two: the first playEffect went to the default engine that this one replaced.
    ASSERT_EQ(raw->calls().size(), 1u);
    EXPECT_DOUBLE_EQ(raw->calls()[0].time, 7.0);

    engine::setAudioEngine(nullptr);
    auto* fresh = dynamic_cast<RecordingAudio*>(&engine::audio());
    ASSERT_NE(fresh, nullptr);
    // An empty list shows that null gives a new engine and not the earlier default, which had
    // recorded a call.
    EXPECT_TRUE(fresh->calls().empty());
}

} // namespace
