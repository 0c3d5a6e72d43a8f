#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

// Writes the surface as a PNG; "" or what went wrong. Written for the game to decode fast, with
// the same pixels: a picture of at most 256 colours (flat fills, the black cover) with a palette,
// a third to a quarter of the bytes to inflate; any other with its rows unfiltered.
std::string writePng(cairo_surface_t* surface, const std::string& path);

} // namespace assetgen
