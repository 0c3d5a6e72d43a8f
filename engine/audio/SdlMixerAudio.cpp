/*
 * Plays effects on SDL_mixer channels and music on its single music stream. An effect goes from
 * its file through the chunk cache to a free channel, and owner ties that channel to the id so
 * stopEffect can find it. Music goes through loadTrack, which holds one track at a time, while
 * MusicState decides whether pause and resume reach the mixer. Without an open device, calls still
 * hand out ids and keep volumes and music state, but leave the mixer alone. end() and the
 * destructor both release through Impl::close.
 */
#include "engine/audio/SdlMixerAudio.h"

#include "engine/audio/MusicState.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {
namespace {

constexpr const char* kTag = "audio";
constexpr int kChannels = 32;

int mixVolume(float level) {
    // Level 0.5 gives half of MIX_MAX_VOLUME; levels outside 0..1 are clamped first.
    return static_cast<int>(std::lround(std::clamp(level, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

Uint8 panLevel(float level) {
    return static_cast<Uint8>(std::lround(std::clamp(level, 0.0f, 1.0f) * 255));
}

} // namespace

struct SdlMixerAudio::Impl {
    bool sdlAudio = false; // the SDL audio subsystem is ours to quit
    bool open = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks; // null: missing or undecodable
    std::unordered_set<std::string> reported;           // files already logged as unusable
    // Per channel: the effect id last started there and its gain. A channel whose effect ran
    // out keeps the id until reused, which is harmless because ids are never reused.
    std::vector<int> owner;
    // Kept so that a later change of the overall volume can work out each channel's level again.
    std::vector<float> gain;
    int nextId = 1;
    float volume = 1;
    float musicVolume = 1;
    bool pitchLogged = false;
    bool busyLogged = false;

    MusicState music;
    Mix_Music* track = nullptr;
    std::string trackFile;
    bool trackSounding = false; // the mixer really plays the track (not silent for want of a file)

    void reportOnce(const std::string& file, const char* what) {
        // insert reports true only the first time a file is added, so a sound played often logs
        // once.
        if (reported.insert(file).second)
            log(kTag, "%s %s: plays as silence", what, file.c_str());
    }

    // Failures are cached as null too, so a missing file is looked up once. Loaded chunks stay
    // until close, because a channel may still be playing one.
    Mix_Chunk* chunk(const std::string& file) {
        auto found = chunks.find(file);
        if (found != chunks.end())
            return found->second;
        Mix_Chunk* loaded = nullptr;
        std::string path = Files::get().fullPath(file);
        if (path.empty())
            reportOnce(file, "missing sound");
        else if (!(loaded = Mix_LoadWAV(path.c_str())))
            reportOnce(file, (std::string("undecodable sound (") + Mix_GetError() + ")").c_str());
        chunks.emplace(file, loaded);
        return loaded;
    }

    Mix_Music* loadTrack(const std::string& file) {
        // The same file again reuses the loaded track. After a failed load track is null, so the
        // next request tries the file again.
        if (track && trackFile == file)
            return track;
        // The music is halted before its track is freed, so the mixer is no longer reading it.
        Mix_HaltMusic();
        if (track)
            Mix_FreeMusic(track);
        track = nullptr;
        trackFile = file;
        std::string path = Files::get().fullPath(file);
        if (path.empty())
            reportOnce(file, "missing music");
        // Mix_LoadMUS picks the decoder by the file's extension, so ".mp3" goes to the MP3 decoder.
        else if (!(track = Mix_LoadMUS(path.c_str())))
            reportOnce(file, (std::string("undecodable music (") + Mix_GetError() + ")").c_str());
        return track;
    }

    void applyVolume(int channel) {
        Mix_Volume(channel, mixVolume(gain[channel] * volume * SdlMixerAudio::kEffectsLevel));
    }

    // The order matters: playback halts before chunks and track are freed, and both are freed
    // before the mixer and then SDL's audio shut down. The flags are cleared on the way, so a
    // second call, as from the destructor after end(), releases nothing twice.
    void close() {
        if (open) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
            for (auto& [file, loaded] : chunks)
                if (loaded)
                    Mix_FreeChunk(loaded);
            if (track)
                Mix_FreeMusic(track);
            Mix_CloseAudio();
            Mix_Quit();
        }
        chunks.clear();
        track = nullptr;
        trackFile.clear();
        trackSounding = false;
        std::fill(owner.begin(), owner.end(), 0);
        open = false;
        if (sdlAudio)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio = false;
    }
};

SdlMixerAudio::SdlMixerAudio() : impl_(std::make_unique<Impl>()) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log(kTag, "no audio (%s): sound stays off", SDL_GetError());
        return;
    }
    impl_->sdlAudio = true;
    // Not fatal: other formats can still play, so the device is opened anyway.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        log(kTag, "no MP3 decoder (%s): MP3 sounds stay silent", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log(kTag, "no audio device (%s): sound stays off", Mix_GetError());
        // close() calls Mix_Quit only when the device is open, so it is called here; close() then
        // quits the SDL subsystem.
        Mix_Quit();
        impl_->close();
        return;
    }
    impl_->open = true;
    Mix_VolumeMusic(mixVolume(SdlMixerAudio::kMusicLevel * impl_->musicVolume));
    int channels = Mix_AllocateChannels(kChannels);
    // Sized by the number of channels the mixer really gave. 0 means no effect, as ids start at 1.
    impl_->owner.assign(channels, 0);
    impl_->gain.assign(channels, 1.0f);
}

SdlMixerAudio::~SdlMixerAudio() {
    impl_->close();
}

bool SdlMixerAudio::hasDevice() const {
    return impl_->open;
}

int SdlMixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    Impl& s = *impl_;
    // The id is taken before any check, so an effect that stays silent still gets one of its own.
    int id = s.nextId++;
    if (pitch != 1 && !s.pitchLogged) {
        s.pitchLogged = true;
        log(kTag, "pitch is not supported; effects play at their own speed");
    }
    if (!s.open)
        return id;
    Mix_Chunk* chunk = s.chunk(file);
    if (!chunk)
        return id;
    // Choosing the free channel ourselves lets volume and panning be set before the first sample.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        if (!s.busyLogged) {
            s.busyLogged = true;
            log(kTag, "all %d channels busy: %s not played", static_cast<int>(s.owner.size()), file.c_str());
        }
        return id;
    }
    s.owner[channel] = id;
    s.gain[channel] = gain;
    s.applyVolume(channel);
    pan = std::clamp(pan, -1.0f, 1.0f);
    // The nearer side stays at full level and the other fades: pan 0 gives 255 and 255, pan 0.5
    // gives 128 and 255, pan -1 gives 255 and 0.
    Mix_SetPanning(channel, panLevel(1 - pan), panLevel(1 + pan));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        // Nothing started, so the id must not keep claiming the channel.
        s.owner[channel] = 0;
        log(kTag, "cannot play %s: %s", file.c_str(), Mix_GetError());
    }
    return id;
}

void SdlMixerAudio::stopEffect(int id) {
    Impl& s = *impl_;
    // 0 must be turned away here, or the search would match a channel that has no effect.
    if (!s.open || id <= 0)
        return;
    auto channel = std::find(s.owner.begin(), s.owner.end(), id);
    if (channel == s.owner.end())
        return;
    *channel = 0;
    Mix_HaltChannel(static_cast<int>(channel - s.owner.begin()));
}

void SdlMixerAudio::stopAllEffects() {
    if (!impl_->open)
        return;
    Mix_HaltChannel(-1);
    std::fill(impl_->owner.begin(), impl_->owner.end(), 0);
}

void SdlMixerAudio::pauseAllEffects() {
    if (!impl_->open)
        return;
    // SDL_mixer keeps the pause time as the paused flag, so a pause at tick 0 (the first
    // millisecond after SDL starts) would be lost. This waits a millisecond at most.
    while (SDL_GetTicks() == 0)
        SDL_Delay(1);
    Mix_Pause(-1);
}

void SdlMixerAudio::resumeAllEffects() {
    if (impl_->open)
        Mix_Resume(-1);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    Impl& s = *impl_;
    s.volume = std::clamp(volume, 0.0f, 1.0f);
    if (!s.open)
        return;
    // Each channel's own gain goes into the product again, so effects keep their relative
    // loudness.
    for (int channel = 0; channel < static_cast<int>(s.owner.size()); ++channel)
        s.applyVolume(channel);
}

float SdlMixerAudio::effectsVolume() const {
    return impl_->volume;
}

void SdlMixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    Impl& s = *impl_;
    s.music.play();
    // Stays false until the mixer accepts the track. The state is already playing, so a missing
    // file or device does not change what callers see.
    s.trackSounding = false;
    if (!s.open)
        return;
    Mix_Music* track = s.loadTrack(file);
    if (!track)
        return;
    if (Mix_PlayMusic(track, loop ? -1 : 1) != 0) {
        log(kTag, "cannot play %s: %s", file.c_str(), Mix_GetError());
        return;
    }
    s.trackSounding = true;
}

void SdlMixerAudio::pauseBackgroundMusic() {
    // The state moves first, even without a device; the mixer is called only if music was playing.
    if (impl_->music.pause() && impl_->open)
        Mix_PauseMusic();
}

void SdlMixerAudio::resumeBackgroundMusic() {
    if (impl_->music.resume() && impl_->open)
        Mix_ResumeMusic();
}

void SdlMixerAudio::stopBackgroundMusic() {
    impl_->music.stop();
    impl_->trackSounding = false;
    if (impl_->open)
        Mix_HaltMusic();
}

bool SdlMixerAudio::isBackgroundMusicPlaying() const {
    const Impl& s = *impl_;
    // A track that does not loop ends without a call here, so the mixer is asked whether it still
    // runs. With no sounding track the state alone answers.
    return s.music.playing() && (!s.trackSounding || Mix_PlayingMusic());
}

bool SdlMixerAudio::isBackgroundMusicPaused() const {
    return impl_->music.paused();
}

// The mixer keeps its music volume across tracks, so setting it once covers later tracks.
void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
    impl_->musicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (impl_->open)
        Mix_VolumeMusic(mixVolume(SdlMixerAudio::kMusicLevel * impl_->musicVolume));
}

float SdlMixerAudio::backgroundMusicVolume() const {
    return impl_->musicVolume;
}

void SdlMixerAudio::end() {
    // close() leaves the music state, the volumes and nextId as they are, so the state is stopped
    // here and later ids stay unique.
    impl_->music.stop();
    impl_->close();
}

} // namespace engine
