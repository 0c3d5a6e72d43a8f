#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What a GET ended with. `error` is empty exactly when the transfer itself completed; a
// completed transfer may still carry a non-2xx status.
struct HttpResponse {
    std::string tag;
    long status = 0;
    std::vector<uint8_t> body;
    std::string error;

    bool succeeded() const { return error.empty() && status >= 200 && status < 300; }
};

} // namespace engine
