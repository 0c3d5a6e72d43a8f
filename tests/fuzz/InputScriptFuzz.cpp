// The desktop program's input scripts.
#include "platform/desktop/InputScript.h"

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::InputScript script =
        platform::parseInputScript(std::string(reinterpret_cast<const char*>(data), size));
    // Both ends of an event are checked, because a NaN or infinite coordinate accepted by the
    // parser would go on into touch handling. An empty script passes.
    for (const auto& e : script.events)
        if (!std::isfinite(e.from.x) || !std::isfinite(e.from.y) || !std::isfinite(e.to.x) ||
            !std::isfinite(e.to.y))
            std::abort();
    return 0;
}
