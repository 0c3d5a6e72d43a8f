/*
 * Follows sounds from recipe text to samples and on to MP3 bytes. The synthesis tests render one
 * line and check length, level, loop folding or the error text. The MP3 test goes further:
 * encodeMp3 packs the samples, frameSizes cuts the stream into frames, and decode feeds those to
 * LAME's decoder so that length and loudness can be compared with the input.
 */
#include "tools/assetgen/Mp3.h"
#include "tools/assetgen/Synth.h"

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>

namespace assetgen {
namespace {

SoundRecipe sound(const std::string& line) {
    Parsed<SoundRecipe> parsed = parseSounds(line, "test");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.ok() ? parsed.items.at(0) : SoundRecipe{};
}

// Renders with a null speech engine, so a line with a voice layer would fail here.
std::vector<float> render(const std::string& line) {
    std::string error;
    std::vector<float> samples = renderSound(sound(line), nullptr, error);
    EXPECT_EQ(error, "");
    return samples;
}

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

// The byte length of each MPEG-1 Layer III frame, read from its header; empty at a bad header.
std::vector<size_t> frameSizes(const std::vector<unsigned char>& mp3) {
    // Indexed by the upper four bits of the third header byte. The zeros at both ends are codes
    // that give no frame size, and they are refused below.
    static const int kbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[] = {44100, 48000, 32000, 0};
    std::vector<size_t> sizes;
    for (size_t at = 0; at < mp3.size();) {
        // The mask leaves out the lowest bit, which tells whether a checksum follows, so both FA
        // and FB pass as the second byte.
        if (mp3.size() - at < 4 || mp3[at] != 0xFF || (mp3[at + 1] & 0xFE) != 0xFA)
            return {};
        int bitrate = kbps[mp3[at + 2] >> 4], rate = rates[(mp3[at + 2] >> 2) & 3];
        if (bitrate == 0 || rate == 0)
            return {};
        // At 64 kbps and 44100 Hz this is 9216000 / 44100 = 208 bytes, or 209 when the padding bit
        // is set.
        size_t size = static_cast<size_t>(144000 * bitrate / rate + ((mp3[at + 2] >> 1) & 1));
        sizes.push_back(size);
        at += size;
    }
    return sizes;
}

// Decodes frame by frame through LAME's own decoder.
std::vector<short> decode(std::vector<unsigned char> mp3, const std::vector<size_t>& frames,
                          mp3data_struct& info) {
    hip_t hip = hip_decode_init();
    std::vector<short> out, left(1152 * 4), right(1152 * 4);
    size_t at = 0;
    for (size_t size : frames) {
        int got = hip_decode1_headers(hip, mp3.data() + at, size, left.data(), right.data(), &info);
        // Calls without input drain what the decoder still holds before the next frame goes in.
        // Only the left channel is kept, which is enough for mono.
        for (; got > 0; got = hip_decode1_headers(hip, nullptr, 0, left.data(), right.data(), &info))
            out.insert(out.end(), left.begin(), left.begin() + got);
        at += size;
    }
    hip_decode_exit(hip);
    return out;
}

TEST(Synth, FixedLengthAndLevel) {
    std::vector<float> s = render("t.mp3 0.5 level=0.5: tone 0 0.2 f=440 ; noise 0.1 0.2 lp=800");
    // The layers end at 0.3 s, but the fixed length of 0.5 s decides the sample count.
    EXPECT_EQ(s.size(), static_cast<size_t>(soundRate / 2));
    EXPECT_NEAR(peak(s), 0.5f, 1e-4);
}

TEST(Synth, LoopFoldsItsTailIntoTheStart) {
    // The note runs 0.2 s past the end; in a loop that part sounds at the start instead.
    std::vector<float> looped = render("l.mp3 1 loop: tone 0.8 0.4 f=300 attack=0 release=0");
    ASSERT_EQ(looped.size(), static_cast<size_t>(soundRate));
    // At 0.1 s the folded part sounds. Two samples are added because one alone could fall on a
    // zero crossing. At 0.5 s neither the note nor its fold is heard.
    EXPECT_GT(std::fabs(looped[soundRate / 10]) + std::fabs(looped[soundRate / 10 + 37]), 0.1f);
    EXPECT_EQ(looped[soundRate / 2], 0.0f);
}

TEST(Synth, AutoLengthFollowsTheLongestLayer) {
    std::vector<float> s = render("a.mp3 auto: tone 0 0.1 ; notes 0.05 \"C4 E4\" beat=0.1");
    // The melody ends at 0.05 + 2 * 0.1 = 0.25 s, later than the tone at 0.1 s.
    EXPECT_EQ(s.size(), static_cast<size_t>(0.25 * soundRate));
}

TEST(Synth, VoiceWithoutSpeechEngineIsAnError) {
    std::string error;
    EXPECT_TRUE(renderSound(sound("v.mp3 auto: voice 0 \"Hi\""), nullptr, error).empty());
    EXPECT_EQ(error, "no speech engine for \"Hi\"");
}

TEST(Mp3, FramesDecodeToTheSoundsLength) {
    std::vector<float> samples = render("m.mp3 0.6: tone 0 0.6 f=660 wave=triangle");
    std::string error;
    std::vector<unsigned char> mp3 = encodeMp3(samples, soundRate, 64, error);
    ASSERT_EQ(error, "");
    ASSERT_GT(mp3.size(), 4u);
    std::vector<size_t> frames = frameSizes(mp3);
    ASSERT_FALSE(frames.empty()) << "not a chain of MPEG-1 Layer III frames";

    mp3data_struct info{};
    std::vector<short> pcm = decode(mp3, frames, info);
    EXPECT_EQ(info.header_parsed, 1);
    EXPECT_EQ(info.samplerate, soundRate);
    EXPECT_EQ(info.stereo, 1);
    // The encoder adds its delay and pads to whole frames of 1152 samples.
    EXPECT_GE(pcm.size(), samples.size());
    EXPECT_LE(pcm.size(), samples.size() + 3 * 1152);
    // The root mean square catches a stream of the right length that decodes to near silence; full
    // scale is 32767.
    double energy = 0;
    for (short v : pcm)
        energy += static_cast<double>(v) * v;
    EXPECT_GT(std::sqrt(energy / static_cast<double>(pcm.size())), 3000.0);
}

} // namespace
} // namespace assetgen
