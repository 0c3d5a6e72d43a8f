#pragma once

#include "engine/core/Math.h"

namespace platform {

// The device's screen shown as large as it fits in a window of another shape, centred, with
// bars on the two sides it does not fill. Clicks are mapped back through the same transform.
struct Letterbox {
    float scale = 1;
    // Where the device's screen starts in the window, from its top-left corner.
    float left = 0, top = 0;

    static Letterbox fit(engine::Size device, engine::Size window) {
        Letterbox box;
        if (device.width <= 0 || device.height <= 0 || window.width <= 0 || window.height <= 0)
            return box;
        box.scale = std::min(window.width / device.width, window.height / device.height);
        box.left = (window.width - device.width * box.scale) / 2;
        box.top = (window.height - device.height * box.scale) / 2;
        return box;
    }

    // A window point (top-left origin) as a device point (top-left origin).
    engine::Vec2 toDevice(engine::Vec2 window) const {
        return {(window.x - left) / scale, (window.y - top) / scale};
    }
};

} // namespace platform
