#pragma once

#include "engine/core/Math.h"

// The scaling rule every screen lays itself out by. Pictures are drawn for a 768 x 1024 portrait
// design (1024 x 768 where a landscape pop-up uses it); a screen scales that to its visible size.
struct DesignSpace {
    static constexpr engine::Size kPortrait{768, 1024};
    static constexpr engine::Size kLandscape{1024, 768};

    float scaleX = 1, scaleY = 1;
    // Objects are scaled by the smaller factor so that they keep their shape.
    float scaleMin = 1;
    float scaleAverage = 1;
    // Lifts uniform positions so that they keep their distance from the step's design line.
    float offsetY = 0;

    // The factors for a visible size against a design; designLine 0 leaves offsetY at 0.
    static constexpr DesignSpace of(engine::Size visible, engine::Size design = kPortrait, float designLine = 0) {
        DesignSpace d;
        d.scaleX = visible.width / design.width;
        d.scaleY = visible.height / design.height;
        d.scaleMin = d.scaleX > d.scaleY ? d.scaleY : d.scaleX;
        d.scaleAverage = (d.scaleX + d.scaleY) / 2;
        d.offsetY = (d.scaleY - d.scaleMin) * designLine;
        return d;
    }

    // A design point stretched with the screen.
    constexpr engine::Vec2 screen(float x, float y) const { return {x * scaleX, y * scaleY}; }
    constexpr engine::Vec2 screen(engine::Vec2 p) const { return screen(p.x, p.y); }
    // A design point that keeps its distance from the design line in proportion with the objects.
    constexpr engine::Vec2 uniform(float x, float y) const { return {x * scaleX, y * scaleMin + offsetY}; }
    constexpr engine::Vec2 uniform(engine::Vec2 p) const { return uniform(p.x, p.y); }
};
