#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

// Writes the surface as a PNG; "" or what went wrong. A picture of at most 256 colours (flat
// fills, the black cover) is written with a palette: the same pixels with a third to a quarter
// of the bytes for the game to inflate, which is most of a PNG's decoding.
std::string writePng(cairo_surface_t* surface, const std::string& path);

} // namespace assetgen
