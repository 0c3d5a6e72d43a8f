#pragma once

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine {

// A picture shown in part, as a bar that fills: at p percent, the share of the picture drawn
// along each axis is (1 - rate) + rate * p / 100, placed so that the midpoint stays put. The
// loading and frying bars fill from the left: midpoint (0, 1), change rate (1, 0), which is the
// default. Texture coordinates are cut with the rectangle, so the picture is not squeezed.
class ProgressBar : public Node {
public:
    // A missing or broken picture gives an empty bar that draws nothing, with one log line from
    // the picture's loader: the failure every node factory shares, so that a missing asset never
    // ends a game.
    static std::shared_ptr<ProgressBar> create(const std::string& file);
    static std::shared_ptr<ProgressBar> create(std::shared_ptr<Texture> texture);
    explicit ProgressBar(std::shared_ptr<Texture> texture);

    // 0 to 100; values outside are clamped.
    float percentage() const { return percentage_; }
    void setPercentage(float percent) { percentage_ = std::clamp(percent, 0.0f, 100.0f); }
    // Where the bar grows from, in fractions of the picture (0..1 each).
    Vec2 midpoint() const { return midpoint_; }
    void setMidpoint(Vec2 m) { midpoint_ = {std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f)}; }
    // How much each axis follows the percentage (0: always whole, 1: fully; 0..1 each).
    Vec2 barChangeRate() const { return rate_; }
    void setBarChangeRate(Vec2 r) { rate_ = {std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f)}; }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The part of the picture drawn now, in fractions of its width and height.
    Rect visibleFraction() const;

    void draw(Renderer& renderer, const Affine& world, float opacity) override;

private:
    std::shared_ptr<Texture> texture_;
    float percentage_ = 0;
    Vec2 midpoint_{0, 1};
    Vec2 rate_{1, 0};
};

} // namespace engine
