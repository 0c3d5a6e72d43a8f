/*
 * Speaks a voice layer through espeak-ng and returns it as floats at the caller's sample rate. The
 * constructor starts the engine and registers collect, which gathers samples while say waits; say
 * then trims the silence and resamples.
 */
#include "tools/assetgen/Speech.h"

#include "tools/assetgen/Manifest.h"

#include <espeak-ng/speak_lib.h>

#include <cstdlib>

namespace assetgen {
namespace {

int collect(short* wav, int count, espeak_EVENT* events) {
    auto* out = static_cast<std::vector<short>*>(events->user_data);
    // The last call brings a null wav to mark the end. Returning 0 lets synthesis go on.
    if (wav && out)
        out->insert(out->end(), wav, wav + count);
    return 0;
}

} // namespace

Speech::Speech() {
    sampleRate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (sampleRate_ > 0)
        espeak_SetSynthCallback(collect);
}

Speech::~Speech() {
    if (sampleRate_ > 0)
        espeak_Terminate();
}

std::vector<float> Speech::say(const Layer& voice, int outputRate, std::string& error) {
    if (!ready()) {
        error = "espeak-ng could not start (is espeak-ng-data installed?)";
        return {};
    }
    std::vector<short> pcm;
    {
        // Voice and parameters are global to the engine, so they must stay locked together with
        // the synthesis. Trimming and resampling use only local data.
        std::lock_guard lock(mutex_);
        std::string name = "en+" + voice.variant;
        if (espeak_SetVoiceByName(name.c_str()) != EE_OK) {
            error = "espeak-ng has no voice '" + name + "'";
            return {};
        }
        espeak_SetParameter(espeakPITCH, voice.pitch, 0);
        espeak_SetParameter(espeakRANGE, voice.range, 0);
        espeak_SetParameter(espeakRATE, voice.rate, 0);
        // In synchronous mode this returns after the speech is complete. The address of pcm
        // reaches collect as the events' user_data.
        if (espeak_Synth(voice.text.c_str(), voice.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                         nullptr, &pcm) != EE_OK) {
            error = "espeak-ng could not say \"" + voice.text + "\"";
            return {};
        }
    }
    // Leading and trailing silence would only delay the praise.
    size_t first = 0, last = pcm.size();
    // 200 of 32768 is about 0.6 percent of full scale.
    while (first < last && std::abs(pcm[first]) < 200)
        ++first;
    while (last > first && std::abs(pcm[last - 1]) < 200)
        --last;
    if (first == last) {
        error = "espeak-ng said nothing for \"" + voice.text + "\"";
        return {};
    }
    // Source samples per output sample: 22050 to 44100 gives 0.5, so every second value is
    // interpolated halfway between neighbours.
    double step = static_cast<double>(sampleRate_) / outputRate;
    size_t count = static_cast<size_t>(static_cast<double>(last - first) / step);
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        double pos = static_cast<double>(first) + static_cast<double>(i) * step;
        size_t k = static_cast<size_t>(pos);
        double frac = pos - static_cast<double>(k);
        double a = pcm[k], b = k + 1 < last ? pcm[k + 1] : 0;
        out[i] = static_cast<float>((a + (b - a) * frac) / 32768.0);
    }
    return out;
}

} // namespace assetgen
