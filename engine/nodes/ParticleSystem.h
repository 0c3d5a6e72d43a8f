#pragma once

#include "engine/core/Node.h"
#include "engine/nodes/ParticleSystemConfig.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Which space a particle lives in once it is born.
enum class ParticlePositionType {
    // The scene's: moving the emitter (or its parents) leaves the particles where they are.
    Free,
    // The parent's: particles follow the emitter's parent but not the emitter itself.
    Relative,
    // The emitter's own: particles move, turn and scale with it.
    Grouped,
};

// A particle emitter from an emitter file (assets/README.md). It simulates every frame while it
// is in the running scene, shown or hidden, and draws all its particles as one batch. A file that
// is missing or malformed gives an inactive system that never emits.
class ParticleSystem : public Node {
public:
    struct Particle {
        // The space the particle was born in (see ParticlePositionType), from the emitter's.
        Affine frame;
        Vec2 pos;
        Vec2 origin;
        Color4F color;
        Color4F deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // Gravity mode.
        Vec2 velocity;
        float radialAccel = 0, tangentialAccel = 0;
        // Radial mode; angle in radians.
        float angle = 0, radiansPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    static std::shared_ptr<ParticleSystem> create(const std::string& file);
    // Engine-wide share of each file's particles (and emission rate) that systems made from a
    // file get from now on: 1 keeps the files' counts; never fewer than one particle.
    static void setParticleScale(float scale);
    static float particleScale();
    // From a description made in code; its texture file is looked up as a picture name.
    static std::shared_ptr<ParticleSystem> create(const ParticleConfig& config);

    // Use create(); public for make_shared. Without a config the system stays inactive and empty.
    ParticleSystem(std::optional<ParticleConfig> config, std::shared_ptr<Texture> texture);

    // Emission starts (again) with the full duration ahead; living particles go on.
    void startSystem();
    // Emission ends; living particles finish their lives.
    void stopSystem();
    // Removes every particle and starts emitting afresh.
    void resetSystem();
    bool isActive() const { return active_; }
    // False when the file could not be read.
    bool isLoaded() const { return loaded_; }

    int particleCount() const { return count_; }
    int maxParticles() const { return config_.maxParticles; }
    const ParticleConfig& config() const { return config_; }
    const Particle& particle(int i) const { return particles_[static_cast<size_t>(i)]; }
    // Where particle i is now, in the scene's space.
    Vec2 particleWorldPosition(int i) const;

    ParticlePositionType positionType() const { return positionType_; }
    // Applies to particles born from now on.
    void setPositionType(ParticlePositionType type) { positionType_ = type; }
    // On by default for a system with a finite duration: it leaves its parent once it has
    // stopped and its last particle has died.
    bool autoRemoveOnFinish() const { return autoRemove_; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }

    // The file's blend, made to suit a premultiplied picture.
    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    const Texture* texture() const { return texture_.get(); }

    // One simulation step; the emitter's per-frame schedule calls it with the frame's time.
    void update(float dt);

    void onEnter() override;
    void draw(Renderer& renderer, const Affine& world, float opacity) override;

private:
    void emit(const Affine& frame);
    void advance(Particle& p, float dt) const;
    // Ages particles `first` on by dt; those whose life is over leave.
    void age(int first, float dt);
    Affine birthFrame() const;
    // Carries a particle's birth space to `world`'s drawing space.
    Affine frameToDrawing(const Affine& world) const;

    ParticleConfig config_;
    bool loaded_ = false;
    bool active_ = false;
    bool autoRemove_ = false;
    ParticlePositionType positionType_ = ParticlePositionType::Free;
    float emissionRate_ = 0;
    double owed_ = 0;
    double elapsed_ = 0;
    int count_ = 0;
    // Sized to maxParticles up front, so that frames never allocate.
    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::shared_ptr<Texture> texture_;
    BlendFunc blend_;
};

} // namespace engine
