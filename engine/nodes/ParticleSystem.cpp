/*
 * Simulates and draws the particles of one emitter. The constructor allocates a fixed pool, in
 * which the first count_ entries are the living; emit() appends to them and age() moves them or
 * fills the gaps of the dead. Once the node is entered, the scheduler calls update(), which ages
 * the living, pays out the births owed, ages the newborn and ends a timed emitter. Each particle
 * keeps the transform it was born with, and draw() combines that with the emitter's present one to
 * build a quad per particle. Without a loaded config the node exists but does nothing.
 */
#include "engine/nodes/ParticleSystem.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr const char* kTag = "ParticleSystem";
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
// Sums of frame times drift by a few ulps; what is due now must happen now.
constexpr double kEpsilon = 1e-6;

// Uniform in [-1, 1], from the game's one random source so that seeded runs repeat.
float spread() {
    // A draw of 0 gives -1 and the largest 32-bit value gives 1.
    return static_cast<float>(random32() / 4294967295.0 * 2.0 - 1.0);
}

float pick(const ParticleRange& range) {
    // Base 10 with variance 3 gives 7 to 13. A number is drawn even when the variance is 0, so the
    // values after it in a seeded run do not shift.
    return range.base + range.variance * spread();
}

float unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Color4F pick(const ParticleColorRange& range) {
    // Channels are drawn in this order on every platform: the arguments of a braced list are
    // evaluated left to right.
    return Color4F{
        unit(range.base.r + range.variance.r * spread()), unit(range.base.g + range.variance.g * spread()),
        unit(range.base.b + range.variance.b * spread()), unit(range.base.a + range.variance.a * spread())};
}

// A picture next to the emitter file wins over one of the same name elsewhere on the search path.
std::shared_ptr<Texture> loadTexture(const std::string& name, const std::string& file) {
    if (name.empty()) {
        log(kTag, "%s names no texture; particles are drawn as squares", file.c_str());
        return TextureCache::get().white();
    }
    size_t slash = file.find_last_of('/');
    if (slash != std::string::npos) {
        // For emitter "fx/fire.json" and picture "spark.png" this tries "fx/spark.png". If that is
        // absent or fails to load, the plain name is tried below.
        std::string beside = file.substr(0, slash + 1) + name;
        if (Files::get().exists(beside))
            if (auto texture = TextureCache::get().addImage(beside))
                return texture;
    }
    if (auto texture = TextureCache::get().addImage(name))
        return texture;
    log(kTag, "%s: texture %s missing; particles are drawn as squares", file.c_str(), name.c_str());
    return TextureCache::get().white();
}

VertexColor toVertex(const Color4F& c, float opacity, bool premultiplied) {
    float a = unit(c.a) * opacity;
    // Full red at alpha 0.5 and opacity 0.5 has a = 0.25: premultiplied, red and alpha both become
    // 64; otherwise red stays 255.
    float k = premultiplied ? a : 1.0f;
    auto byte = [](float v) { return static_cast<uint8_t>(unit(v) * 255.0f + 0.5f); };
    return {byte(c.r * k), byte(c.g * k), byte(c.b * k), byte(a)};
}

// Read when a system is created from a file, so a later change does not touch systems that already
// exist.
float gParticleScale = 1;

void scaleParticles(ParticleConfig& config, float scale) {
    if (scale == 1)
        return;
    // A pool of 100 at scale 0.25 becomes 25; at scale 0 one place remains.
    config.maxParticles = std::max(1, static_cast<int>(std::lround(config.maxParticles * scale)));
    // A negative rate is not a number to scale and is passed on as it is; the constructor takes
    // the rate in use from effectiveEmissionRate().
    if (config.emissionRate >= 0)
        config.emissionRate *= scale;
}

} // namespace

void ParticleSystem::setParticleScale(float scale) {
    gParticleScale = std::clamp(scale, 0.0f, 1.0f);
}

float ParticleSystem::particleScale() {
    return gParticleScale;
}

// A config that fails to load still gives a node rather than null, so callers can add and position
// it without a check.
std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& file) {
    auto config = loadParticleConfig(file);
    if (config)
        scaleParticles(*config, gParticleScale);
    std::shared_ptr<Texture> texture = config ? loadTexture(config->textureFile, file) : nullptr;
    return std::make_shared<ParticleSystem>(std::move(config), std::move(texture));
}

// The particle scale is not applied here: the config is used with the numbers it was given.
std::shared_ptr<ParticleSystem> ParticleSystem::create(const ParticleConfig& config) {
    return std::make_shared<ParticleSystem>(config, loadTexture(config.textureFile, "particle config"));
}

ParticleSystem::ParticleSystem(std::optional<ParticleConfig> config, std::shared_ptr<Texture> texture)
    : loaded_(config.has_value()), texture_(std::move(texture)) {
    if (!loaded_)
        return;
    config_ = std::move(*config);
    emissionRate_ = config_.effectiveEmissionRate();
    // A duration of 0 or more ends by itself and the node then leaves its parent; a negative one
    // emits until stopped.
    autoRemove_ = config_.duration >= 0;
    blend_ = config_.blend;
    // Pictures are premultiplied on upload; multiplying by alpha once more would darken edges.
    if (texture_ && texture_->premultipliedAlpha() && blend_.src == GL_SRC_ALPHA)
        blend_.src = GL_ONE;

    auto max = static_cast<size_t>(config_.maxParticles);
    // The pool is not resized later, so count_ must never pass maxParticles. Vertices and indices
    // are sized to match, four corners a particle.
    particles_.resize(max);
    vertices_.resize(max * 4);
    indices_ = quadIndices(max);
    active_ = true;
}

// Restarts the clock but keeps the particles still alive; resetSystem() drops them first.
void ParticleSystem::startSystem() {
    if (!loaded_)
        return;
    active_ = true;
    elapsed_ = 0;
    owed_ = 0;
}

// Ends emission only. Living particles go on ageing in update() until they run out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    owed_ = 0;
}

void ParticleSystem::resetSystem() {
    count_ = 0;
    startSystem();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Scheduled here, not at creation: the scheduler holds nodes through weak references, which
    // exist only once a shared_ptr owns this node.
    schedule([this](float dt) { update(dt); }, "particles");
}

// The transform from a newborn's own space into the space it stays fixed in: the world, the
// parent, or the emitter itself, for which identity will do. frameToDrawing() undoes the same
// choice, so the cases of the two must match.
Affine ParticleSystem::birthFrame() const {
    switch (positionType_) {
    case ParticlePositionType::Free:
        return nodeToWorldTransform();
    case ParticlePositionType::Relative:
        return nodeToParentTransform();
    case ParticlePositionType::Grouped:
        break;
    }
    return {};
}

// Undoes the emitter's present transform before applying the drawing one. A free particle born
// with the emitter at x = 100 is drawn there even once the emitter is at 300: when the drawing
// transform is also 300, the two cancel and its birth frame of 100 remains.
Affine ParticleSystem::frameToDrawing(const Affine& world) const {
    switch (positionType_) {
    case ParticlePositionType::Free:
        return world * nodeToWorldTransform().inverted();
    case ParticlePositionType::Relative:
        return world * nodeToParentTransform().inverted();
    case ParticlePositionType::Grouped:
        break;
    }
    return world;
}

Vec2 ParticleSystem::particleWorldPosition(int i) const {
    const Particle& p = particle(i);
    return (frameToDrawing(nodeToWorldTransform()) * p.frame).apply(p.pos);
}

// Needs a free place in the pool, which update() checks. The random draws come in a fixed order,
// so moving one changes what a seeded run looks like.
void ParticleSystem::emit(const Affine& frame) {
    // The place may still hold a dead particle. Only the motion fields of the current mode are set
    // anew, and advance() reads no others.
    Particle& p = particles_[static_cast<size_t>(count_++)];
    float life = std::max(0.0f, pick(config_.lifespan));
    // Turns a total change into a rate: growing from 10 to 30 over 2 seconds is 10 a second. A
    // life of 0 gets rate 0 instead of a division by zero, and age() removes it in the same
    // update.
    float perSecond = life > 0 ? 1 / life : 0;
    p.frame = frame;
    p.timeToLive = life;
    p.origin = {config_.positionVariance.x * spread(), config_.positionVariance.y * spread()};
    p.pos = p.origin;

    Color4F start = pick(config_.startColor);
    Color4F end = pick(config_.finishColor);
    p.color = start;
    p.deltaColor = {(end.r - start.r) * perSecond, (end.g - start.g) * perSecond,
                    (end.b - start.b) * perSecond, (end.a - start.a) * perSecond};

    p.size = std::max(0.0f, pick(config_.startSize));
    // A negative finish size means the particle keeps its starting size, and no random number is
    // drawn for it.
    float endSize = config_.finishSize.base < 0 ? p.size : std::max(0.0f, pick(config_.finishSize));
    p.deltaSize = (endSize - p.size) * perSecond;

    p.rotation = pick(config_.startSpin);
    p.deltaRotation = (pick(config_.endSpin) - p.rotation) * perSecond;

    float angle = pick(config_.angle) * kDegrees;
    if (config_.mode == EmitterMode::Gravity) {
        float speed = pick(config_.speed);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = pick(config_.radialAccel);
        p.tangentialAccel = pick(config_.tangentialAccel);
    } else {
        p.angle = angle;
        p.radius = pick(config_.startRadius);
        p.deltaRadius = (pick(config_.endRadius) - p.radius) * perSecond;
        p.radiansPerSecond = pick(config_.degreesPerSecond) * kDegrees;
        // Set now, because a particle of this mode starts on its circle rather than at the origin.
        p.pos = p.origin + Vec2{std::cos(angle) * p.radius, std::sin(angle) * p.radius};
    }
}

void ParticleSystem::advance(Particle& p, float dt) const {
    if (config_.mode == EmitterMode::Gravity) {
        // Radial and tangential pulls are about the emitter's point in the particle's frame.
        Vec2 radial;
        // Exactly at the emitter's point there is no direction, so both pulls are zero there.
        if (float len = p.pos.length(); len > 0)
            radial = p.pos * (1 / len);
        // The radial direction turned a quarter counterclockwise: at (3, 4) radial is (0.6, 0.8)
        // and tangential is (-0.8, 0.6).
        Vec2 tangential{-radial.y, radial.x};
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
        p.velocity += accel * dt;
        p.pos += p.velocity * dt;
    } else {
        p.angle += p.radiansPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = p.origin + Vec2{std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
    }
    // Not clamped here; toVertex() limits the channels when drawing.
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

// Ages the particles from index first on. Fillers come from the end, so those before first are
// neither moved nor aged twice.
void ParticleSystem::age(int first, float dt) {
    for (int i = first; i < count_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive > kEpsilon) {
            advance(p, dt);
            ++i;
        } else {
            // Order among particles does not matter, so the last one fills the gap.
            p = particles_[static_cast<size_t>(--count_)];
        }
    }
}

void ParticleSystem::update(float dt) {
    if (!loaded_)
        return;
    // The dead make room first, so that a full emitter replaces them in the same frame instead
    // of thinning out every other one.
    age(0, dt);
    if (active_) {
        int firstBorn = count_;
        // A full pool builds up no debt, so there is no burst once places come free. With room, a
        // rate of 30 at 1/60 s owes half a particle per update, one every second update.
        if (count_ < config_.maxParticles)
            owed_ += static_cast<double>(dt) * emissionRate_;
        if (owed_ + kEpsilon >= 1) {
            // Taken once, since births of one update share the emitter's present position.
            Affine frame = birthFrame();
            while (owed_ + kEpsilon >= 1 && count_ < config_.maxParticles) {
                emit(frame);
                owed_ -= 1;
            }
        }
        // Newborns age too, so a particle lives exactly its lifespan counted from its frame.
        age(firstBorn, dt);
        elapsed_ += dt;
        if (config_.duration >= 0 && elapsed_ + kEpsilon >= config_.duration)
            stopSystem();
    }
    // Waits for the last particle to fade, and comes last because leaving the parent may drop the
    // final reference to this node.
    if (!active_ && count_ == 0 && autoRemove_ && parent())
        removeFromParent();
}

void ParticleSystem::draw(Renderer& renderer, const Affine& world, float opacity) {
    if (count_ == 0 || !texture_ || texture_->empty())
        return;
    Affine toDrawing = frameToDrawing(world);
    bool premultiplied = texture_->premultipliedAlpha();
    // Pictures keep their top row first; v then runs downwards.
    float vBottom = texture_->rowsFromBottom() ? 0.0f : 1.0f;
    float vTop = 1.0f - vBottom;
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        // The birth frame applies first, then the step from its space to the drawing.
        Affine m = toDrawing * p.frame;
        float half = p.size / 2;
        // Negated so that a positive rotation turns clockwise with y upwards.
        float rad = -p.rotation * kDegrees;
        Vec2 ux{std::cos(rad) * half, std::sin(rad) * half};
        // The other half axis is the first turned by 90 degrees: size 8 without rotation gives (4,
        // 0) and (0, 4), a square reaching 4 each way from the centre.
        Vec2 uy{-ux.y, ux.x};
        VertexColor color = toVertex(p.color, opacity, premultiplied);
        Vertex* v = &vertices_[static_cast<size_t>(i) * 4];
        const Vec2 corners[4] = {p.pos - ux - uy, p.pos + ux - uy, p.pos - ux + uy, p.pos + ux + uy};
        // Listed in the order of the corners above: bottom left, bottom right, top left, top
        // right.
        const Vec2 uvs[4] = {{0, vBottom}, {1, vBottom}, {0, vTop}, {1, vTop}};
        for (int k = 0; k < 4; ++k) {
            Vec2 at = m.apply(corners[k]);
            v[k] = {at.x, at.y, uvs[k].x, uvs[k].y, color};
        }
    }
    auto n = static_cast<size_t>(count_);
    // Only the living part of the buffers is passed; what lies beyond it is left from earlier
    // frames.
    renderer.submitTriangles(globalZOrder(), *texture_, std::span<const Vertex>(vertices_.data(), n * 4),
                             std::span<const uint16_t>(indices_.data(), n * 6), blend_);
}

} // namespace engine
