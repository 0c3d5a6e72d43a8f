#pragma once

#include <string>
#include <vector>

namespace assetgen {

// MPEG-1 Layer III through LAME, constant bit rate, mono, with a LAME info frame first so that
// players know the encoder delay. Empty with `error` set on failure.
std::vector<unsigned char> encodeMp3(const std::vector<float>& samples, int sampleRate, int kbps,
                                     std::string& error);

} // namespace assetgen
