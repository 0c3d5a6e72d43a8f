/*
 * Encodes one mono float buffer into a complete MP3 held in memory. A LAME encoder is created,
 * configured, fed the whole buffer in one call, flushed and then asked for its info tag; once
 * created, it is closed on every way out.
 */
#include "tools/assetgen/Mp3.h"

#include <lame/lame.h>

#include <cstring>

namespace assetgen {

std::vector<unsigned char> encodeMp3(const std::vector<float>& samples, int sampleRate, int kbps,
                                     std::string& error) {
    lame_global_flags* lame = lame_init();
    if (!lame) {
        error = "LAME could not start";
        return {};
    }
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        error = "LAME refuses " + std::to_string(sampleRate) + " Hz at " + std::to_string(kbps) + " kbps";
        return {};
    }
    // LAME's own worst case: 1.25 bytes per sample plus 7200.
    std::vector<unsigned char> out(samples.size() * 5 / 4 + 7200);
    int n = static_cast<int>(samples.size());
    // LAME takes a left and a right channel; with one channel set, the same pointer serves for
    // both. Float samples are expected within -1 to 1.
    int written = lame_encode_buffer_ieee_float(lame, samples.data(), samples.data(), n, out.data(),
                                                static_cast<int>(out.size()));
    // Flushing drains what LAME still buffers and appends it after the `written` bytes. A failed
    // encode skips it, since a negative count cannot serve as an offset.
    int flushed = written < 0
                      ? -1
                      : lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
    if (written < 0 || flushed < 0) {
        lame_close(lame);
        error = "LAME failed to encode";
        return {};
    }
    out.resize(static_cast<size_t>(written + flushed));
    // The first frame was kept free for the info tag, which is known only now.
    unsigned char tag[2880];
    size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagSize > 0 && tagSize <= sizeof tag && tagSize <= out.size())
        std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return out;
}

} // namespace assetgen
