/*
 * Implements timed actions that drive one kind of node each: frame animation on a sprite, a
 * percentage sweep on a progress bar and a ripple on a grid node. begin() casts the target to the
 * type needed and leaves a null pointer when it does not match, which makes update() return at
 * once while the duration still runs. update() works from the fraction t of the time, with 1 as
 * the end, and clone() passes on the settings for a fresh start. The ripple also holds its grid
 * between begin() and its end or destruction.
 */
#include "engine/nodes/NodeActions.h"

#include "engine/core/Director.h"
#include "engine/nodes/ProgressBar.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

class Animate : public IntervalAction {
public:
    // The base is built first, so it can still read the sizes of the parameters. The count is
    // taken from the members instead, since the parameters have been moved from by then; it must
    // therefore stay declared after both vectors.
    Animate(std::vector<std::string> frames, double delay, bool restore,
            std::vector<std::shared_ptr<Texture>> textures = {})
        : IntervalAction(delay * static_cast<double>(std::max(frames.size(), textures.size()))),
          frames_(std::move(frames)), delay_(delay), restore_(restore), textures_(std::move(textures)),
          count_(std::max(frames_.size(), textures_.size())) {}

    void update(float t) override {
        if (!sprite_ || count_ == 0)
            return;
        if (t >= 1 && restore_) {
            sprite_->setTexture(original_);
            return;
        }
        // A hair of slack: the sum of 1/60 s steps lands a few ulps short of a frame's start.
        auto n = static_cast<double>(count_);
        // With 4 frames, t = 0.5 gives frame 2; t = 1 gives 4, which the minimum brings back to
        // the last frame, 3.
        size_t frame = std::min(count_ - 1, static_cast<size_t>(std::floor(t * n + 1e-4)));
        if (frame == shown_)
            return;
        shown_ = frame;
        // A picture that is null leaves the previous one on the sprite for that frame's time.
        if (textures_[frame])
            sprite_->setTexture(textures_[frame]);
    }
    ActionPtr clone() const override {
        // Once this action has begun, the copy receives the fetched pictures and skips the cache.
        return std::make_unique<Animate>(frames_, delay_, restore_, textures_);
    }

protected:
    void begin() override {
        sprite_ = dynamic_cast<Sprite*>(target_);
        // No frame has this index, so the first update sets a picture even when it is frame 0.
        shown_ = SIZE_MAX;
        if (!sprite_)
            return;
        // Taken at each start, before any frame is shown, so that restoring returns to what the
        // sprite showed just then.
        original_ = sprite_->texture();
        // Fetched once: a repeat restarts with the same pictures, and a step never touches files.
        if (textures_.empty())
            for (const std::string& f : frames_)
                textures_.push_back(TextureCache::get().addImage(f));
    }

private:
    std::vector<std::string> frames_;
    double delay_;
    bool restore_;
    std::vector<std::shared_ptr<Texture>> textures_;
    Sprite* sprite_ = nullptr;
    size_t count_;
    std::shared_ptr<Texture> original_;
    size_t shown_ = SIZE_MAX;
};

class ProgressFromTo : public IntervalAction {
public:
    ProgressFromTo(double d, float from, float to) : IntervalAction(d), from_(from), to_(to) {}
    void update(float t) override {
        if (bar_)
            bar_->setPercentage(t >= 1 ? to_ : from_ + (to_ - from_) * t);
    }
    ActionPtr clone() const override { return std::make_unique<ProgressFromTo>(duration(), from_, to_); }

protected:
    void begin() override { bar_ = dynamic_cast<ProgressBar*>(target_); }

private:
    float from_, to_;
    ProgressBar* bar_ = nullptr;
};

class Waves3D : public IntervalAction {
public:
    Waves3D(double d, GridSize size, int waves, float amplitude)
        : IntervalAction(d), size_(size), waves_(waves), amplitude_(amplitude) {}
    ~Waves3D() override { letGo(); }

    void update(float t) override {
        if (!grid_)
            return;
        GridNode::Grid& g = *grid_;
        // Repeated at each step so that the grid follows a content size that changes during the
        // effect.
        g.reshape(size_, node_->contentSize());
        // 2 tan(30 degrees): the visible height seen whole from this far away.
        const float depth = Director::get().visibleSize().height / 1.1547f;
        const Vec2 centre{g.area().width / 2, g.area().height / 2};
        // One wave is a full turn of 2 pi over the duration, so a whole number of waves ends in
        // the phase it began with.
        const float phase = std::numbers::pi_v<float> * t * static_cast<float>(waves_) * 2;
        const GridSize s = g.size();
        // Corners outnumber tiles by one each way: 4 columns and 3 rows have 5 by 4 corners, hence
        // the inclusive bounds.
        for (int j = 0; j <= s.rows; ++j)
            for (int i = 0; i <= s.columns; ++i) {
                Vec2 flat = g.flatPoint(i, j);
                float z = std::sin(phase + (flat.x + flat.y) * 0.01f) * amplitude_;
                // Computed from the flat position, so steps do not add up. At depth 600 a rise of
                // 60 moves a corner 100 right of the centre to 110, and then up by 30.
                Vec2 p = centre + (flat - centre) * (1 + z / depth);
                g.point(i, j) = {p.x, p.y + z * 0.5f};
            }
        // A finished effect gives the grid back; a repeat takes it again at once in begin().
        if (t >= 1)
            letGo();
    }
    ActionPtr clone() const override {
        return std::make_unique<Waves3D>(duration(), size_, waves_, amplitude_);
    }

protected:
    void begin() override {
        node_ = dynamic_cast<GridNode*>(target_);
        std::shared_ptr<GridNode::Grid> grid = node_ ? node_->grid() : nullptr;
        // The old grid is released before the pointer is replaced; afterwards the release would
        // reach the wrong grid.
        if (grid != grid_) {
            letGo();
            grid_ = std::move(grid);
        }
        if (!grid_)
            return;
        // A restart on a grid still held must not acquire it twice, because letGo() releases it
        // once.
        if (!holding_) {
            grid_->acquire();
            holding_ = true;
        }
        grid_->reshape(size_, node_->contentSize());
    }

private:
    // Can be called repeatedly: the flag pairs each release with one acquire, whether the effect
    // ended, changed grid or was destroyed early.
    void letGo() {
        if (holding_)
            grid_->release();
        holding_ = false;
    }

    GridSize size_;
    int waves_;
    float amplitude_;
    GridNode* node_ = nullptr;
    // Kept by the effect, so that letting go is safe after the node is gone.
    std::shared_ptr<GridNode::Grid> grid_;
    bool holding_ = false;
};

} // namespace

ActionPtr animate(std::vector<std::string> frames, double delayPerFrame, bool restoreOriginal) {
    return std::make_unique<Animate>(std::move(frames), delayPerFrame, restoreOriginal);
}

ActionPtr animatePictures(std::vector<std::shared_ptr<Texture>> frames, double delayPerFrame,
                          bool restoreOriginal) {
    // With the pictures given, begin() finds the list filled and looks nothing up.
    return std::make_unique<Animate>(std::vector<std::string>{}, delayPerFrame, restoreOriginal,
                                     std::move(frames));
}

ActionPtr progressFromTo(double duration, float from, float to) {
    return std::make_unique<ProgressFromTo>(duration, from, to);
}

ActionPtr waves3D(double duration, GridSize gridSize, int waves, float amplitude) {
    return std::make_unique<Waves3D>(duration, gridSize, waves, amplitude);
}

} // namespace engine
