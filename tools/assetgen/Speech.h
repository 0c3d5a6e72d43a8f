#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

struct Layer;

// Spoken words through libespeak-ng, rendered to PCM in memory. espeak-ng keeps global state, so
// there is one Speech per process and every call is serialized; the caller's other work runs on.
class Speech {
public:
    Speech();
    ~Speech();
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    bool ready() const { return sampleRate_ > 0; }

    // The voice layer's words at `outputRate`, mono, -1..1. Empty with `error` set on failure.
    std::vector<float> say(const Layer& voice, int outputRate, std::string& error);

private:
    std::mutex mutex_;
    int sampleRate_ = 0;
};

} // namespace assetgen
