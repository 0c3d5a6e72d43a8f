/*
 * Turns the XML property list of a particle emitter into a ParticleConfig, all or nothing: the
 * first entry that cannot be read is logged and ends the parse without a config.
 * loadParticleConfig fetches the text and passes it to parseParticleConfig, which walks the keys
 * of the top dictionary and gives each one, with the element after it, to readEntry. Plain numbers
 * go through a table that leads from the key to the field; keys with limits or another type have
 * branches of their own. The fields start at the struct's defaults, so an entry only ever
 * overwrites one.
 */
#include "engine/nodes/ParticleSystemConfig.h"

#include "engine/storage/Files.h"
#include "engine/system/Log.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr const char* kTag = "ParticleSystem";
// One draw of a whole system must stay within the renderer's 65536 vertices, four a particle.
constexpr int kParticleLimit = 65536 / 4;

using FloatField = float& (*)(ParticleConfig&);

// The lambdas capture nothing, so they convert to plain function pointers and the table can be
// constexpr. Returning a reference lets one loop fill nested fields such as lifespan.base. A
// further plain number needs only a new row here and no branch in readEntry.
struct FloatKey {
    const char* key;
    FloatField field;
};

// The emitter keys that are plain numbers, with the field each one fills.
constexpr FloatKey kFloatKeys[] = {
    {"duration", [](ParticleConfig& c) -> float& { return c.duration; }},
    {"particleLifespan", [](ParticleConfig& c) -> float& { return c.lifespan.base; }},
    {"particleLifespanVariance", [](ParticleConfig& c) -> float& { return c.lifespan.variance; }},
    {"emissionRate", [](ParticleConfig& c) -> float& { return c.emissionRate; }},
    {"angle", [](ParticleConfig& c) -> float& { return c.angle.base; }},
    {"angleVariance", [](ParticleConfig& c) -> float& { return c.angle.variance; }},
    {"sourcePositionVariancex", [](ParticleConfig& c) -> float& { return c.positionVariance.x; }},
    {"sourcePositionVariancey", [](ParticleConfig& c) -> float& { return c.positionVariance.y; }},
    {"startParticleSize", [](ParticleConfig& c) -> float& { return c.startSize.base; }},
    {"startParticleSizeVariance", [](ParticleConfig& c) -> float& { return c.startSize.variance; }},
    {"finishParticleSize", [](ParticleConfig& c) -> float& { return c.finishSize.base; }},
    {"finishParticleSizeVariance", [](ParticleConfig& c) -> float& { return c.finishSize.variance; }},
    {"startColorRed", [](ParticleConfig& c) -> float& { return c.startColor.base.r; }},
    {"startColorGreen", [](ParticleConfig& c) -> float& { return c.startColor.base.g; }},
    {"startColorBlue", [](ParticleConfig& c) -> float& { return c.startColor.base.b; }},
    {"startColorAlpha", [](ParticleConfig& c) -> float& { return c.startColor.base.a; }},
    {"startColorVarianceRed", [](ParticleConfig& c) -> float& { return c.startColor.variance.r; }},
    {"startColorVarianceGreen", [](ParticleConfig& c) -> float& { return c.startColor.variance.g; }},
    {"startColorVarianceBlue", [](ParticleConfig& c) -> float& { return c.startColor.variance.b; }},
    {"startColorVarianceAlpha", [](ParticleConfig& c) -> float& { return c.startColor.variance.a; }},
    {"finishColorRed", [](ParticleConfig& c) -> float& { return c.finishColor.base.r; }},
    {"finishColorGreen", [](ParticleConfig& c) -> float& { return c.finishColor.base.g; }},
    {"finishColorBlue", [](ParticleConfig& c) -> float& { return c.finishColor.base.b; }},
    {"finishColorAlpha", [](ParticleConfig& c) -> float& { return c.finishColor.base.a; }},
    {"finishColorVarianceRed", [](ParticleConfig& c) -> float& { return c.finishColor.variance.r; }},
    {"finishColorVarianceGreen", [](ParticleConfig& c) -> float& { return c.finishColor.variance.g; }},
    {"finishColorVarianceBlue", [](ParticleConfig& c) -> float& { return c.finishColor.variance.b; }},
    {"finishColorVarianceAlpha", [](ParticleConfig& c) -> float& { return c.finishColor.variance.a; }},
    {"rotationStart", [](ParticleConfig& c) -> float& { return c.startSpin.base; }},
    {"rotationStartVariance", [](ParticleConfig& c) -> float& { return c.startSpin.variance; }},
    {"rotationEnd", [](ParticleConfig& c) -> float& { return c.endSpin.base; }},
    {"rotationEndVariance", [](ParticleConfig& c) -> float& { return c.endSpin.variance; }},
    {"speed", [](ParticleConfig& c) -> float& { return c.speed.base; }},
    {"speedVariance", [](ParticleConfig& c) -> float& { return c.speed.variance; }},
    {"gravityx", [](ParticleConfig& c) -> float& { return c.gravity.x; }},
    {"gravityy", [](ParticleConfig& c) -> float& { return c.gravity.y; }},
    {"radialAcceleration", [](ParticleConfig& c) -> float& { return c.radialAccel.base; }},
    {"radialAccelVariance", [](ParticleConfig& c) -> float& { return c.radialAccel.variance; }},
    {"tangentialAcceleration", [](ParticleConfig& c) -> float& { return c.tangentialAccel.base; }},
    {"tangentialAccelVariance", [](ParticleConfig& c) -> float& { return c.tangentialAccel.variance; }},
    {"maxRadius", [](ParticleConfig& c) -> float& { return c.startRadius.base; }},
    {"maxRadiusVariance", [](ParticleConfig& c) -> float& { return c.startRadius.variance; }},
    {"minRadius", [](ParticleConfig& c) -> float& { return c.endRadius.base; }},
    {"minRadiusVariance", [](ParticleConfig& c) -> float& { return c.endRadius.variance; }},
    {"rotatePerSecond", [](ParticleConfig& c) -> float& { return c.degreesPerSecond.base; }},
    {"rotatePerSecondVariance", [](ParticleConfig& c) -> float& { return c.degreesPerSecond.variance; }},
};

// The blend factors a file may give, by their numeric GL values. readBlend copies the matching
// entry out of this list, so a number that is not here never reaches the config.
constexpr GLenum kBlendFactors[] = {GL_ZERO,      GL_ONE,
                                    GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                    GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};

// The result is a view into s and owns nothing, so the text behind it must outlive it. Text of
// nothing but whitespace comes back empty.
std::string_view trimmed(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// <real>, <integer>, a number written as <string>, or <true/> and <false/>.
std::optional<double> numberOf(const pugi::xml_node& value) {
    std::string_view kind = value.name();
    if (kind == "true")
        return 1.0;
    if (kind == "false")
        return 0.0;
    if (kind != "real" && kind != "integer" && kind != "string")
        return std::nullopt;
    // An element without text gives an empty string here, which the test below turns into nothing
    // rather than 0.
    std::string_view text = trimmed(value.child_value());
    // from_chars accepts a leading minus but not a plus, so "+5" must lose its sign to be read as
    // 5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must use up the whole text: "12px" yields 12 but stops at the p, so it is
    // refused. from_chars also reads "inf" and "nan" without an error, and the isfinite test keeps
    // those out of the simulation's fields.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Returns false every time, so that a caller can log and give up in one return statement. The
// space before the key is written only when there is a key.
bool fail(const std::string& what, const char* why, const char* key = "") {
    log(kTag, "%s: %s%s%s", what.c_str(), why, *key ? " " : "", key);
    return false;
}

bool readBlend(const pugi::xml_node& value, GLenum& out, const std::string& what, const char* key) {
    auto v = numberOf(value);
    if (!v)
        return fail(what, "not a number:", key);
    // Compared as doubles, without converting the file's number first: 770.5 matches nothing,
    // where a cast to GLenum would have cut it to 770, which is GL_SRC_ALPHA.
    auto known = std::find_if(std::begin(kBlendFactors), std::end(kBlendFactors),
                              [&](GLenum f) { return static_cast<double>(f) == *v; });
    if (known == std::end(kBlendFactors))
        return fail(what, "not a blend factor:", key);
    out = *known;
    return true;
}

// False ends the whole parse; true means that the entry was stored or that the key is unknown and
// skipped. A key that occurs twice is stored twice, so the later value stays.
bool readEntry(ParticleConfig& config, std::string_view key, const pugi::xml_node& value,
               const std::string& what) {
    for (const auto& k : kFloatKeys)
        if (key == k.key) {
            auto v = numberOf(value);
            if (!v)
                return fail(what, "not a number:", k.key);
            k.field(config) = static_cast<float>(*v);
            return true;
        }
    if (key == "maxParticles") {
        auto v = numberOf(value);
        // A fraction is refused, not rounded. At the upper limit 16384 particles take 16384 * 4 =
        // 65536 vertices, numbered 0 to 65535, which is the last number a 16-bit index can hold.
        if (!v || *v < 1 || *v > kParticleLimit || *v != std::floor(*v))
            return fail(what, "maxParticles must be a whole number from 1 to 16384");
        config.maxParticles = static_cast<int>(*v);
    } else if (key == "emitterType") {
        auto v = numberOf(value);
        if (!v || (*v != 0 && *v != 1))
            return fail(what, "emitterType must be 0 (gravity) or 1 (radial)");
        config.mode = *v == 0 ? EmitterMode::Gravity : EmitterMode::Radial;
    } else if (key == "blendFuncSource") {
        return readBlend(value, config.blend.src, what, "blendFuncSource");
    } else if (key == "blendFuncDestination") {
        return readBlend(value, config.blend.dst, what, "blendFuncDestination");
    } else if (key == "textureFileName") {
        // The element's name has to be checked, because child_value() would return the text of an
        // <integer> just as readily and it would pass for a file name.
        if (std::strcmp(value.name(), "string") != 0)
            return fail(what, "textureFileName is not a string");
        config.textureFile = std::string(trimmed(value.child_value()));
    }
    // Other keys (the editor's source position, embedded pictures, ...) are not ours to read.
    return true;
}

} // namespace

float ParticleConfig::effectiveEmissionRate() const {
    // Zero is a rate like any other and is kept; only a negative one counts as not given. Then 50
    // particles with a lifespan of 2 seconds give 25 a second. The lifespan's variance plays no
    // part, and a base of 0 or less gives a rate of 0 instead of a division by zero.
    if (emissionRate >= 0)
        return emissionRate;
    return lifespan.base > 0 ? static_cast<float>(maxParticles) / lifespan.base : 0;
}

std::optional<ParticleConfig> parseParticleConfig(std::string_view xml, const std::string& what) {
    pugi::xml_document doc;
    // The size goes along because a string_view need not end in a null character.
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        log(kTag, "%s: not XML (%s at byte %td)", what.c_str(), parsed.description(), parsed.offset);
        return std::nullopt;
    }
    // In pugixml a missing child is a null node, and asking that for a child gives a null node
    // again, so one test covers both levels.
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        log(kTag, "%s: no <plist><dict>", what.c_str());
        return std::nullopt;
    }
    ParticleConfig config;
    // The dictionary is a flat run of key, value, key, value. The loop steps from key to key and
    // takes the sibling right after each one as its value, so nested keys inside a value are not
    // visited.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        // Two keys in a row mean that the first lacks its value. This holds for unknown keys too,
        // so a broken pairing is reported even where readEntry would have skipped the entry.
        if (!value || std::strcmp(value.name(), "key") == 0) {
            log(kTag, "%s: key %s has no value", what.c_str(), key.child_value());
            return std::nullopt;
        }
        if (!readEntry(config, trimmed(key.child_value()), value, what))
            return std::nullopt;
    }
    return config;
}

std::optional<ParticleConfig> loadParticleConfig(const std::string& file) {
    auto text = Files::get().readText(file);
    if (!text) {
        log(kTag, "%s not found", file.c_str());
        return std::nullopt;
    }
    // The file's name serves as `what`, so that the parser's log lines tell which file they are
    // about.
    return parseParticleConfig(*text, file);
}

} // namespace engine
