#pragma once

// The two text manifests of the placeholder pack: pictures drawn from shapes and sounds
// synthesized from layers. assets/README.md is the reference for the language.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
};

struct Paint {
    enum class Kind { None, Solid, Vertical, Horizontal, Radial, Gloss };
    Kind kind = Kind::None;
    std::vector<Color> stops;
};

enum class ShapeKind {
    Rect,
    Circle,
    Ellipse,
    Ring,
    Star,
    Poly,
    Line,
    Arc,
    Arrow,
    Hand,
    Text,
    Sprinkles,
    Dots,
    Checker,
    Rays
};

struct Shadow {
    double dx = 0, dy = 0;
    Color color;
};

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    std::vector<double> args;
    std::string text;
    Paint fill;
    bool hasStroke = false;
    Color stroke;
    double width = 0;
    double alpha = 1;
    double rotate = 0;
    double squash = 1;
    bool clear = false;
    bool hasShadow = false;
    Shadow shadow;
    // Shape-specific settings; each kind reads only its own.
    double corner = 0;
    double head = 0;
    double shaft = 0;
    double inner = 0;
    double length = 10;
    double thickness = 4;
    double maxWidth = 0;
    bool bold = true;
    std::uint32_t seed = 1;
    std::vector<Color> palette;
    Color alt;
};

struct PictureRecipe {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<Shape> shapes;
    int line = 0;
    std::string source; // the manifest file it came from
};

enum class Wave { Sine, Triangle, Square, Saw };

enum class LayerKind { Tone, Noise, Notes, Voice, Claps };

struct Note {
    double freq = 0; // 0 is a rest
    double beats = 1;
};

struct Layer {
    LayerKind kind = LayerKind::Tone;
    double start = 0;
    double duration = 0;
    double gain = 1;
    double attack = 0.005;
    double release = 0.02;
    double decay = 0;
    Wave wave = Wave::Sine;
    double freq = 440;
    double freqTo = 0;
    double vibratoRate = 0;
    double vibratoDepth = 0;
    double lowpass = 0;
    double lowpassTo = 0;
    double highpass = 0;
    double beat = 0.25;
    double legato = 0.9;
    std::vector<Note> notes;
    std::string text;
    int pitch = 70;
    int rate = 165;
    int range = 70;
    std::string variant = "f3";
    double density = 20;
    std::uint32_t seed = 1;
};

struct SoundRecipe {
    std::string name;
    double duration = 0; // 0: as long as the longest layer
    double level = 0.9;
    int kbps = 64;
    bool loop = false;
    std::vector<Layer> layers;
    int line = 0;
    std::string source; // the manifest file it came from
};

// The first bad line stops parsing; `error` then reads "source:line: what is wrong".
template <typename T>
struct Parsed {
    std::vector<T> items;
    std::string error;
    bool ok() const { return error.empty(); }
};

// One file of a manifest that is split by screen.
struct ManifestPart {
    std::string_view text;
    std::string source;
};

Parsed<PictureRecipe> parsePictures(const std::vector<ManifestPart>& parts);
Parsed<SoundRecipe> parseSounds(const std::vector<ManifestPart>& parts);
Parsed<PictureRecipe> parsePictures(std::string_view text, std::string_view source);
Parsed<SoundRecipe> parseSounds(std::string_view text, std::string_view source);

// Largest picture side the manifest accepts; a typo like 10240 should not eat memory.
inline constexpr int maxPictureSide = 4096;

} // namespace assetgen
