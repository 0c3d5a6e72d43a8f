/*
 * Draws icons and posters with cairo and returns them as PNG bytes held in strings. Each picture
 * starts as a transparent canvas, gets its background, then a pack picture, then outlined text,
 * and is encoded last; later steps paint over earlier ones, so their order is what layers the
 * picture. The helpers share the cairo context and its current path, which some steps deliberately
 * keep for the next. Surfaces and contexts are freed by their smart pointers.
 */
#include "tools/promo-service/Pictures.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace promoservice {
namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Pictures of the pack that read as a game's subject at icon size.
constexpr std::array kIconPictures = {"main_table_donut.png", "demo_donut.png",      "title1.png",
                                      "demo_star.png",        "play1.png",           "web_new_game_icon.png",
                                      "Indication_Hand.png",  "main_table_plate.png"};

// Channels run from 0 to 1, as cairo takes them.
struct Rgb {
    double r, g, b;
};

// HSV to RGB for a hue in degrees, which must not be negative, with saturation and value from 0 to
// 1. Hue 90 with 0.65 and 0.9 gives h = 1.5, c = 0.585, x = 0.2925 and m = 0.315; sextant 1 is {x,
// c, 0}, so the result is about (0.61, 0.9, 0.32).
Rgb fromHue(double hue, double saturation, double value) {
    // The wrap lets callers pass hues beyond a full circle, as poster does: 660 becomes 300, which
    // is h = 5.
    double h = std::fmod(hue, 360.0) / 60.0;
    double c = value * saturation;
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double m = value - c;
    const std::array<Rgb, 6> sextants = {Rgb{c, x, 0}, Rgb{x, c, 0}, Rgb{0, c, x},
                                         Rgb{0, x, c}, Rgb{x, 0, c}, Rgb{c, 0, x}};
    Rgb base = sextants[static_cast<size_t>(h) % 6];
    return {base.r + m, base.g + m, base.b + m};
}

// A new ARGB32 surface is fully transparent, so whatever is left undrawn, such as the corners
// outside a rounded shape, stays see-through.
SurfacePtr canvas(int width, int height) {
    return {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy};
}

ContextPtr contextOf(cairo_surface_t* surface) {
    return {cairo_create(surface), cairo_destroy};
}

std::string encode(cairo_surface_t* surface) {
    std::string bytes;
    cairo_surface_flush(surface);
    // cairo hands over the PNG in pieces, and the callback appends each to `bytes` through the
    // closure pointer. It has no captures, which lets it convert to the plain function pointer
    // that cairo wants.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

// Only lays the path; the caller fills, strokes or clips it. cairo joins the four arcs with
// straight lines, and the new sub-path keeps it from also drawing a line from an earlier current
// point. With y pointing down the arcs run clockwise from the top right.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Draws a pack picture centred at (cx, cy), scaled to fit the box (`cover`: to fill it);
// nothing when the pack lacks it.
void drawPackPicture(cairo_t* cr, const std::string& path, double cx, double cy, double boxW, double boxH,
                     bool cover = false) {
    SurfacePtr picture{cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy};
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS)
        return;
    double w = cairo_image_surface_get_width(picture.get());
    double h = cairo_image_surface_get_height(picture.get());
    // A 200 x 100 picture in a 72 x 72 box fits at scale 0.36, as 72 x 36; to cover the box it
    // takes 0.72, as 144 x 72, and spills over the sides unless the caller clips.
    double scale = cover ? std::max(boxW / w, boxH / h) : std::min(boxW / w, boxH / h);
    cairo_save(cr);
    // The move comes before the scaling, so its offsets are in canvas units and already count the
    // scaled size.
    cairo_translate(cr, cx - w * scale / 2, cy - h * scale / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Outlined bold text centred at (cx, cy), made smaller until it fits `maxWidth`.
void centredText(cairo_t* cr, const std::string& text, double cx, double cy, double size, double maxWidth,
                 Rgb fill, Rgb outline) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    if (extents.width > maxWidth) {
        // Text width grows about in step with the font size, so one correction is enough: a width
        // of 1000 at size 76 with 820 allowed gives size 62.3. The extents are then measured
        // again, since the centring below relies on them.
        cairo_set_font_size(cr, size * maxWidth / extents.width);
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    // The extents describe the inked box relative to the text origin, so the bearings are
    // subtracted to centre the ink itself and not the origin.
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing,
                  cy - extents.height / 2 - extents.y_bearing);
    cairo_text_path(cr, text.c_str());
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Follows the requested size, so shrunk text keeps the full outline width.
    cairo_set_line_width(cr, size / 8);
    cairo_set_source_rgb(cr, outline.r, outline.g, outline.b);
    // The outline goes first and keeps the path, then the fill covers the inner half of the stroke
    // and leaves the letters at full weight.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, fill.r, fill.g, fill.b);
    cairo_fill(cr);
}

// A glossy rounded tile filling most of a square of `side`.
void tile(cairo_t* cr, double side, Rgb colour) {
    // Leaves room for the border, which straddles the path: at side 100 the inset is 2 and the
    // stroke of 3 reaches 1.5 outwards.
    const double inset = side * 0.02;
    roundedRect(cr, inset, inset, side - 2 * inset, side - 2 * inset, side * 0.22);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, 0, 0, side);
    // The top colour is lightened by 0.35 per channel and capped at 1, the end of cairo's range.
    cairo_pattern_add_color_stop_rgb(gloss, 0, std::min(1.0, colour.r + 0.35), std::min(1.0, colour.g + 0.35),
                                     std::min(1.0, colour.b + 0.35));
    cairo_pattern_add_color_stop_rgb(gloss, 1, colour.r, colour.g, colour.b);
    cairo_set_source(cr, gloss);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can be dropped before the
    // stroke.
    cairo_pattern_destroy(gloss);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, side * 0.03);
    cairo_stroke(cr);
}

} // namespace

std::string Pictures::icon(int index) const {
    constexpr int kSide = 100;
    auto surface = canvas(kSide, kSide);
    auto cr = contextOf(surface.get());
    // Sixteen hues, 22.5 degrees apart, one for each game of the list.
    tile(cr.get(), kSide, fromHue(index * 360.0 / 16, 0.65, 0.9));
    // There are fewer pictures than games, so they repeat after eight: games 0 and 8 share a
    // picture, but their tiles are 180 degrees apart in hue.
    const std::string picture = kIconPictures[static_cast<size_t>(index) % kIconPictures.size()];
    drawPackPicture(cr.get(), packDir_ + "/" + picture, kSide / 2.0, kSide / 2.0, 72, 72);
    return encode(surface.get());
}

std::string Pictures::newGameIcon() const {
    constexpr int kSide = 102;
    auto surface = canvas(kSide, kSide);
    auto cr = contextOf(surface.get());
    tile(cr.get(), kSide, {1.0, 0.55, 0.1});
    // Set 8 below the middle and at most 60 high, so it starts no higher than y = 29 and leaves
    // the top for the text centred at 22.
    drawPackPicture(cr.get(), packDir_ + "/main_table_donut.png", kSide / 2.0, kSide / 2.0 + 8, 84, 60);
    centredText(cr.get(), "NEW", kSide / 2.0, 22, 24, 80, {1, 1, 1}, {0.6, 0.2, 0.0});
    return encode(surface.get());
}

std::string Pictures::poster(int turn, bool landscape, const std::string& gameName) const {
    const int width = landscape ? 940 : 700;
    const int height = landscape ? 700 : 940;
    auto surface = canvas(width, height);
    auto cr = contextOf(surface.get());
    // Steps of 72 degrees spread the five turns evenly round the colour circle; turn 1 gives 372,
    // which wraps to 12.
    const Rgb accent = fromHue(300 + turn * 72.0, 0.8, 0.8);

    // The kitchen of the title screen behind everything, inside a rounded frame.
    roundedRect(cr.get(), 6, 6, width - 12, height - 12, 44);
    cairo_save(cr.get());
    // Clips the background to the rounded shape but keeps the path for the frame. cairo_restore
    // lifts the clip and leaves the path alone, so the stroke below still has it and shows its
    // full width, not just the inner half.
    cairo_clip_preserve(cr.get());
    drawPackPicture(cr.get(), packDir_ + "/main_bg.png", width / 2.0, height / 2.0, width, height, true);
    // A quarter-strength wash of the accent over the background, held inside the frame by the
    // clip.
    cairo_set_source_rgba(cr.get(), accent.r, accent.g, accent.b, 0.25);
    cairo_paint(cr.get());
    cairo_restore(cr.get());
    cairo_set_source_rgb(cr.get(), accent.r, accent.g, accent.b);
    cairo_set_line_width(cr.get(), 14);
    cairo_stroke(cr.get());

    const Rgb white{1, 1, 1};
    const Rgb dark{0.35, 0.1, 0.2};
    const std::string turnText = "poster " + std::to_string(turn) + " of 5";
    // The landscape layout puts the donut on the left with the turn text and button on the right;
    // portrait stacks them all down the middle.
    if (landscape) {
        centredText(cr.get(), gameName, width / 2.0, 110, 76, 820, white, dark);
        drawPackPicture(cr.get(), packDir_ + "/main_table_donut.png", 300, 390, 440, 300);
        centredText(cr.get(), turnText, 700, 340, 40, 380, white, dark);
    } else {
        centredText(cr.get(), gameName, width / 2.0, 130, 72, 600, white, dark);
        drawPackPicture(cr.get(), packDir_ + "/main_table_donut.png", width / 2.0, 430, 560, 340);
        centredText(cr.get(), turnText, width / 2.0, 680, 44, 560, white, dark);
    }

    // The get-it button, like the game's own.
    const double buttonX = landscape ? 700 : width / 2.0;
    const double buttonY = landscape ? 520 : 810;
    // The radius is half the height of 90, which makes the ends full half circles.
    roundedRect(cr.get(), buttonX - 170, buttonY - 45, 340, 90, 45);
    cairo_set_source_rgb(cr.get(), 0.37, 0.81, 0.29);
    cairo_fill_preserve(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_set_line_width(cr.get(), 5);
    cairo_stroke(cr.get());
    centredText(cr.get(), "GET IT", buttonX, buttonY, 44, 300, white, {0.18, 0.55, 0.12});
    return encode(surface.get());
}

// cairo goes first because its font caches hold fontconfig objects, which must be released before
// FcFini tears the library down.
void releaseFontCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace promoservice
