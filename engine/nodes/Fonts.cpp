/*
 * Turns font names into FreeType faces, with one fixed file as the substitute for a name that
 * yields none. Both open and fallback go through load, which answers repeat calls from fonts_,
 * where a failure is kept as a null face. If FreeType does not start, library_ stays null and load
 * returns null for every path.
 */
#include "engine/nodes/Fonts.h"

#include "engine/nodes/Label.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Label";

} // namespace

Fonts& Fonts::get() {
    static Fonts fonts;
    return fonts;
}

FT_Face Fonts::open(const std::string& name, std::string& path) {
    std::string full = Files::get().fullPath(name);
    if (FT_Face face = full.empty() ? nullptr : load(full)) {
        path = full;
        return face;
    }
    // insert reports false for a name already there, so a bad name is logged once however many
    // times it is opened.
    if (reported_.insert(name).second)
        log(kTag, "font %s %s; using %s", name.c_str(), full.empty() ? "not found" : "does not open",
            Label::kFallbackFont);
    path = Label::kFallbackFont;
    if (FT_Face face = load(path))
        return face;
    path.clear();
    return nullptr;
}

FT_Face Fonts::fallback() {
    return load(Label::kFallbackFont);
}

Fonts::Fonts() {
    if (FT_Init_FreeType(&library_) != 0) {
        log(kTag, "FreeType does not start; labels stay empty");
        library_ = nullptr;
    }
}

Fonts::~Fonts() {
    // Faces go before the library, because FT_Done_FreeType also frees the faces still open. The
    // bytes they read go last, with fonts_.
    for (auto& [path, font] : fonts_)
        if (font.face)
            FT_Done_Face(font.face);
    if (library_)
        FT_Done_FreeType(library_);
}

FT_Face Fonts::load(const std::string& path) {
    if (auto it = fonts_.find(path); it != fonts_.end())
        return it->second.face;
    // The entry is made before anything can fail, so each early return below leaves a null face
    // for the lookup above to find.
    Font& font = fonts_[path];
    if (!library_)
        return nullptr;
    auto bytes = Files::get().readBytes(path);
    if (!bytes || bytes->empty())
        return nullptr;
    // FreeType reads the face from this memory for as long as the face lives.
    font.bytes = std::move(*bytes);
    if (FT_New_Memory_Face(library_, font.bytes.data(), static_cast<FT_Long>(font.bytes.size()), 0,
                           &font.face) != 0) {
        font.face = nullptr;
        font.bytes.clear();
        log(kTag, "%s is not a font FreeType reads", path.c_str());
    }
    return font.face;
}

} // namespace engine
