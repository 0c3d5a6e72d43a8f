#pragma once

#include "engine/system/Log.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace audiotest {

// A real MP3: ten MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono) with empty side
// information, which decode to about a quarter of a second of silence.
inline void writeSilentMp3(const std::string& path) {
    std::vector<char> frame(417, 0);
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x90);
    frame[3] = static_cast<char>(0xC0);
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 10; ++i)
        out.write(frame.data(), static_cast<std::streamsize>(frame.size()));
}

// The SDL backend driven headless: the dummy driver, a real MP3 on disk (per process, since
// CTest runs test programs side by side) and the audio log lines.
class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        mp3 = ::testing::TempDir() + "dk_audio_" + std::to_string(getpid()) + ".mp3";
        writeSilentMp3(mp3);
        sink = engine::addLogSink([this](const std::string& tag, const std::string& line) {
            if (tag == "audio")
                lines.push_back(line);
        });
        engine::setLogToStderr(false);
    }
    void TearDown() override {
        engine::setLogToStderr(true);
        engine::removeLogSink(sink);
        std::filesystem::remove(mp3);
    }

    int linesWith(const std::string& text) const {
        int n = 0;
        for (const auto& line : lines)
            n += line.find(text) != std::string::npos;
        return n;
    }

    std::string mp3;
    std::vector<std::string> lines;
    int sink = 0;
};

} // namespace audiotest
