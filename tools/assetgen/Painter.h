#pragma once

#include "tools/assetgen/Manifest.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace assetgen {

struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// Draws the picture onto a transparent ARGB surface of the picture's size. Coordinates in the
// manifest run from the bottom-left corner upwards, as the game's node coordinates do.
Surface drawPicture(const PictureRecipe& picture);

// Writes PNG, or JPEG when the name ends in .jpg / .jpeg (flattened onto white: JPEG has no alpha).
// Returns an empty text on success, otherwise what went wrong.
std::string writePicture(cairo_surface_t* surface, const std::string& path);

// Frees the font caches of cairo and fontconfig once no picture is drawn any more, so that leak
// checkers see a clean exit.
void releaseFontCaches();

} // namespace assetgen
