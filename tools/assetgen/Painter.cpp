/*
 * Turns a picture recipe into pixels with cairo and hands the finished surface to a PNG or JPEG
 * encoder. drawPicture flips the axes so that y grows upwards, then draws the shapes in recipe
 * order, later ones over earlier ones. Each shape passes through drawShape, which handles
 * transform, shadow and transparency, and paintShape, which builds a path and strokes or fills it.
 * The cairo context carries path, source, fill rule and transform from helper to helper, so a path
 * must be in place before a gradient is fitted to it. The meaning of a shape's args depends on its
 * kind, and they are indexed directly, so a recipe must supply enough numbers.
 */
#include "tools/assetgen/Painter.h"

#include "tools/assetgen/PngWriter.h"

#include <fontconfig/fontconfig.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace assetgen {
namespace {

constexpr double degrees = std::numbers::pi / 180.0;
constexpr const char* fontFamily = "DejaVu Sans";

struct Point {
    double x, y;
};

// Unit vector for an angle. With y pointing up, 90 gives (0, 1), straight up, and growing angles
// turn counter-clockwise.
Point direction(double angleDeg) {
    return {std::cos(angleDeg * degrees), std::sin(angleDeg * degrees)};
}

void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// The fixed point about which transformFor turns and squashes a shape. Point lists use the middle
// of their bounding box, not the mean of their corners: (0,0), (10,0), (10,4) gives (5, 2). The
// default case takes the first two args as the centre.
Point anchorOf(const Shape& s) {
    const std::vector<double>& a = s.args;
    switch (s.kind) {
    case ShapeKind::Poly:
    case ShapeKind::Line: {
        double x0 = a[0], x1 = a[0], y0 = a[1], y1 = a[1];
        // Stopping at i + 1 ignores an unpaired last number.
        for (size_t i = 0; i + 1 < a.size(); i += 2) {
            x0 = std::min(x0, a[i]);
            x1 = std::max(x1, a[i]);
            y0 = std::min(y0, a[i + 1]);
            y1 = std::max(y1, a[i + 1]);
        }
        return {(x0 + x1) / 2, (y0 + y1) / 2};
    }
    case ShapeKind::Arrow:
        return {(a[0] + a[2]) / 2, (a[1] + a[3]) / 2};
    default:
        return {a[0], a[1]};
    }
}

void roundedRect(cairo_t* cr, double cx, double cy, double w, double h, double r) {
    // A radius above half the shorter side would make the corner arcs overlap. A 10 by 4 box asked
    // for radius 5 gets 2, so its short ends become half circles.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    double x = cx - w / 2, y = cy - h / 2;
    // Forgets the current point, otherwise cairo_arc would join the previous piece to this one
    // with a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -90 * degrees, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 90 * degrees);
    cairo_arc(cr, x + r, y + h - r, r, 90 * degrees, 180 * degrees);
    cairo_arc(cr, x + r, y + r, r, 180 * degrees, 270 * degrees);
    cairo_close_path(cr);
}

// Traces a unit circle under a temporary transform. Restoring brings back the matrix but keeps the
// path, so a later stroke has an even width instead of one stretched by rx and ry. Both radii must
// be non-zero, because cairo rejects a scale that cannot be inverted.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double tiltDeg = 0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, tiltDeg * degrees);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void polygon(cairo_t* cr, const std::vector<Point>& pts) {
    cairo_new_sub_path(cr);
    // With no current point the first cairo_line_to acts as a move, so the first corner needs no
    // special case.
    for (const Point& p : pts)
        cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
}

// Builds the outline from u, the unit vector from tail to tip, and n, its normal to the left. From
// (0,0) to (100,0) with head and shaft unset, the head is 45 long and 38.25 to each side, the
// shaft about 17.2 to each side, and the neck sits at x = 55.
void arrowPath(cairo_t* cr, const Shape& s) {
    Point a{s.args[0], s.args[1]}, b{s.args[2], s.args[3]};
    double len = std::hypot(b.x - a.x, b.y - a.y);
    // Tail and tip in one place give no direction and would divide by zero; the path then stays
    // empty.
    if (len <= 0)
        return;
    Point u{(b.x - a.x) / len, (b.y - a.y) / len}, n{-u.y, u.x};
    // A head longer than the arrow is cut to its length, which puts the neck on the tail.
    double head = s.head > 0 ? std::min(s.head, len) : len * 0.45;
    double hw = head * 0.85;
    double sw = s.shaft > 0 ? s.shaft / 2 : hw * 0.45;
    Point neck{b.x - u.x * head, b.y - u.y * head};
    auto at = [&](Point p, double side) { return Point{p.x + n.x * side, p.y + n.y * side}; };
    // Runs up the left side from the tail, round the tip and back down the right side.
    polygon(cr, {at(a, sw), at(neck, sw), at(neck, hw), b, at(neck, -hw), at(neck, -sw), at(a, -sw)});
}

// A white-glove pointing hand, index finger up, built from overlapping pieces whose union is the hand.
void handPath(cairo_t* cr, double cx, double cy, double size) {
    // Offsets and sizes are fractions of the hand's size, so it scales as a whole. All pieces wind
    // the same way, so the default winding rule fills their overlaps instead of cutting holes.
    auto rr = [&](double x, double y, double w, double h, double r) {
        roundedRect(cr, cx + x * size, cy + y * size, w * size, h * size, r * size);
    };
    rr(0.02, -0.14, 0.50, 0.44, 0.14);  // palm
    rr(-0.13, 0.20, 0.17, 0.62, 0.085); // index finger
    rr(0.06, 0.05, 0.15, 0.24, 0.07);   // folded fingers
    rr(0.17, 0.03, 0.15, 0.22, 0.07);
    rr(0.26, -0.02, 0.13, 0.20, 0.06);
    ellipsePath(cr, cx - 0.25 * size, cy - 0.10 * size, 0.09 * size, 0.17 * size, -35);
    rr(0.03, -0.40, 0.46, 0.14, 0.04); // cuff
}

void raysPath(cairo_t* cr, const Shape& s) {
    double cx = s.args[0], cy = s.args[1], r = s.args[2];
    int count = static_cast<int>(s.args[3]);
    // Each ray takes half a step and leaves the other half as a gap: 12 rays make steps of 30
    // degrees, with rays at 0 to 15, 30 to 45 and so on.
    double step = 360.0 / count;
    for (int i = 0; i < count; ++i) {
        double a0 = i * step, a1 = a0 + step / 2;
        Point d0 = direction(a0), d1 = direction(a1);
        cairo_new_sub_path(cr);
        // With an inner radius of 0 the rays meet as points in the centre.
        cairo_move_to(cr, cx + d0.x * s.inner, cy + d0.y * s.inner);
        cairo_line_to(cr, cx + d0.x * r, cy + d0.y * r);
        cairo_arc(cr, cx, cy, r, a0 * degrees, a1 * degrees);
        cairo_line_to(cr, cx + d1.x * s.inner, cy + d1.y * s.inner);
        cairo_close_path(cr);
    }
}

void textPath(cairo_t* cr, const Shape& s) {
    cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                           s.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    std::vector<std::string> lines;
    size_t start = 0;
    // Two newlines in a row yield an empty line that still takes up its height. The piece after
    // the last newline is added below, so there is at least one line.
    for (size_t nl; (nl = s.text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(s.text.substr(start, nl - start));
    lines.push_back(s.text.substr(start));

    double size = s.args[2];
    cairo_set_font_size(cr, size);
    double widest = 0;
    for (const std::string& line : lines) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, line.c_str(), &e);
        widest = std::max(widest, e.width);
    }
    // The widest line sets one size for all of them. Text 200 wide at size 40 with a limit of 150
    // is drawn at size 30; a limit of 0 means none.
    if (s.maxWidth > 0 && widest > s.maxWidth) {
        size *= s.maxWidth / widest;
        cairo_set_font_size(cr, size);
    }
    cairo_font_extents_t fe;
    // Read after any shrinking, so that ascent and descent belong to the final size.
    cairo_font_extents(cr, &fe);
    double lineHeight = size * 1.2;
    // Centres the block of lines on args[1]. Two lines at size 10 are 12 high each, so the top is
    // 12 above the centre and the line middles lie at +6 and -6.
    double top = s.args[1] + lineHeight * static_cast<double>(lines.size()) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, lines[i].c_str(), &e);
        cairo_save(cr);
        cairo_translate(cr, s.args[0], top - lineHeight * (static_cast<double>(i) + 0.5));
        cairo_scale(cr, 1, -1); // glyphs are drawn in the font's y-down space
        // Horizontally the ink is centred, so the bearing is taken off as well. Vertically the
        // font's own ascent and descent are used, not the line's ink, so baselines stay evenly
        // spaced whatever letters a line holds.
        cairo_move_to(cr, -(e.x_bearing + e.width / 2), (fe.ascent - fe.descent) / 2);
        cairo_text_path(cr, lines[i].c_str());
        cairo_restore(cr);
    }
}

// The path of a closed shape; false for the kinds drawn their own way.
bool closedPath(cairo_t* cr, const Shape& s) {
    const std::vector<double>& a = s.args;
    cairo_new_path(cr);
    switch (s.kind) {
    case ShapeKind::Rect:
    case ShapeKind::Checker:
        // A checker keeps square corners, matching the plain rectangle that checkerCells clips to.
        roundedRect(cr, a[0], a[1], a[2], a[3], s.kind == ShapeKind::Rect ? s.corner : 0);
        return true;
    case ShapeKind::Circle:
        ellipsePath(cr, a[0], a[1], a[2], a[2]);
        return true;
    case ShapeKind::Ellipse:
        ellipsePath(cr, a[0], a[1], a[2], a[3]);
        return true;
    case ShapeKind::Ring:
        // Both circles wind the same way, so only the even-odd rule leaves the middle open. The
        // rule stays set on the context until drawShape restores it.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipsePath(cr, a[0], a[1], a[2], a[2]);
        ellipsePath(cr, a[0], a[1], a[3], a[3]);
        return true;
    case ShapeKind::Star: {
        int points = static_cast<int>(a[2]);
        std::vector<Point> pts;
        // Corners alternate between radius a[3] and a[4], starting straight up. Five points make
        // ten corners 36 degrees apart.
        for (int i = 0; i < points * 2; ++i) {
            Point d = direction(90 + i * 180.0 / points);
            double r = i % 2 == 0 ? a[3] : a[4];
            pts.push_back({a[0] + d.x * r, a[1] + d.y * r});
        }
        polygon(cr, pts);
        return true;
    }
    case ShapeKind::Poly: {
        std::vector<Point> pts;
        for (size_t i = 0; i + 1 < a.size(); i += 2)
            pts.push_back({a[i], a[i + 1]});
        polygon(cr, pts);
        return true;
    }
    case ShapeKind::Arrow:
        arrowPath(cr, s);
        return true;
    case ShapeKind::Hand:
        handPath(cr, a[0], a[1], a[2]);
        return true;
    case ShapeKind::Rays:
        raysPath(cr, s);
        return true;
    case ShapeKind::Text:
        textPath(cr, s);
        return true;
    // paintShape deals with lines, arcs, sprinkles and dots before it gets here.
    default:
        return false;
    }
}

void openPath(cairo_t* cr, const Shape& s) {
    const std::vector<double>& a = s.args;
    cairo_new_path(cr);
    if (s.kind == ShapeKind::Line) {
        cairo_move_to(cr, a[0], a[1]);
        for (size_t i = 2; i + 1 < a.size(); i += 2)
            cairo_line_to(cr, a[i], a[i + 1]);
    } else {
        (a[4] >= a[3] ? cairo_arc : cairo_arc_negative)(cr, a[0], a[1], a[2], a[3] * degrees, a[4] * degrees);
    }
}

// The arrowhead at the end of an arc, pointing along the arc's direction of travel.
void arcHead(cairo_t* cr, const Shape& s) {
    const std::vector<double>& a = s.args;
    double end = a[4];
    double turn = a[4] >= a[3] ? 1 : -1;
    Point radial = direction(end);
    // The radius turned by a right angle, to the side the arc travels. An arc from 0 to 90 ends at
    // the top with radial (0, 1) and tangent (-1, 0), so the head points left.
    Point tangent{-radial.y * turn, radial.x * turn};
    Point p{a[0] + radial.x * a[2], a[1] + radial.y * a[2]};
    double h = s.head, w = s.head * 0.8;
    cairo_new_path(cr);
    polygon(cr, {{p.x + radial.x * w, p.y + radial.y * w},
                 {p.x + tangent.x * h, p.y + tangent.y * h},
                 {p.x - radial.x * w, p.y - radial.y * w}});
}

// The caller owns the result and must destroy it. For a gradient the shape's path has to be
// current, because its bounding box decides where the colours run.
cairo_pattern_t* makePattern(cairo_t* cr, const Paint& paint) {
    if (paint.kind == Paint::Kind::Solid) {
        const Color& c = paint.stops[0];
        return cairo_pattern_create_rgba(c.r, c.g, c.b, c.a);
    }
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    double w = x1 - x0, h = y1 - y0;
    cairo_pattern_t* p = nullptr;
    switch (paint.kind) {
    case Paint::Kind::Vertical:
        p = cairo_pattern_create_linear(0, y1, 0, y0); // first colour at the top
        break;
    case Paint::Kind::Horizontal:
        p = cairo_pattern_create_linear(x0, 0, x1, 0);
        break;
    case Paint::Kind::Radial: {
        double cx = x0 + w / 2, cy = y0 + h / 2;
        // The last colour is reached at half the longer side; beyond that, as in a square's
        // corners, cairo extends it.
        p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(w, h) / 2);
        break;
    }
    default: { // Gloss: the light comes from the upper left
        // As y points up, 0.66 of the height lies above the middle. A 100 by 100 shape has its
        // highlight at (38, 66) and fades over a radius of 72.
        double cx = x0 + w * 0.38, cy = y0 + h * 0.66;
        p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::max(w, h) * 0.72);
        break;
    }
    }
    size_t n = paint.stops.size();
    for (size_t i = 0; i < n; ++i) {
        const Color& c = paint.stops[i];
        // Spreads the stops evenly: three land at 0, 0.5 and 1. A gradient needs at least two, as
        // one alone would give 0 divided by 0.
        cairo_pattern_add_color_stop_rgba(p, static_cast<double>(i) / static_cast<double>(n - 1), c.r, c.g,
                                          c.b, c.a);
    }
    return p;
}

void fillWith(cairo_t* cr, const Paint& paint) {
    if (paint.kind == Paint::Kind::None)
        return;
    cairo_pattern_t* p = makePattern(cr, paint);
    cairo_set_source(cr, p);
    // Keeps the path, so callers clear it before they build the next one.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this gives up only ours.
    cairo_pattern_destroy(p);
}

// Uniform in [0, 1): a 32-bit draw divided by 2 to the 32nd. The standard fixes the engine's
// output but not that of the library's distributions, so a seed gives the same numbers on every
// platform.
double unitRandom(std::mt19937& rng) {
    return rng() / 4294967296.0;
}

void sprinkles(cairo_t* cr, const Shape& s) {
    static const std::vector<Color> party = {{1, 0.25, 0.35, 1},   {1, 0.85, 0.2, 1}, {0.3, 0.75, 1, 1},
                                             {0.45, 0.9, 0.35, 1}, {1, 1, 1, 1},      {0.7, 0.4, 1, 1}};
    const std::vector<Color>& palette = s.palette.empty() ? party : s.palette;
    std::mt19937 rng(s.seed);
    int count = static_cast<int>(s.args[4]);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, s.thickness);
    // Every sprinkle draws angle, radius, tilt and colour in this order. An added, dropped or
    // moved draw changes the picture that an existing seed gives.
    for (int i = 0; i < count; ++i) {
        double angle = unitRandom(rng) * 360;
        double inner2 = s.inner * s.inner;
        // The square root spreads sprinkles evenly by area; without it they would crowd towards
        // the centre. inner is a fraction of the radii: with inner 0.5, a draw of 0.5 gives
        // sqrt(0.25 + 0.375), about 0.79.
        double radius = std::sqrt(inner2 + unitRandom(rng) * (1 - inner2));
        // Half a turn covers every tilt, since a stick looks the same either way round.
        double tilt = unitRandom(rng) * 180;
        const Color& c = palette[rng() % palette.size()];
        Point d = direction(angle), t = direction(tilt);
        Point p{s.args[0] + d.x * s.args[2] * radius, s.args[1] + d.y * s.args[3] * radius};
        cairo_new_path(cr);
        cairo_move_to(cr, p.x - t.x * s.length / 2, p.y - t.y * s.length / 2);
        cairo_line_to(cr, p.x + t.x * s.length / 2, p.y + t.y * s.length / 2);
        setColor(cr, c);
        cairo_stroke(cr);
    }
}

void dots(cairo_t* cr, const Shape& s) {
    const std::vector<double>& a = s.args;
    double x0 = a[0] - a[2] / 2, y0 = a[1] - a[3] / 2, step = a[4];
    cairo_new_path(cr);
    int row = 0;
    // Odd rows shift by half a step: at step 10 even rows start 5 from the left edge and odd rows
    // 10. Only the centres are kept inside the box, so dots may reach past its edge. The step must
    // be above zero for the loops to end.
    for (double y = y0 + step / 2; y < y0 + a[3]; y += step, ++row)
        for (double x = x0 + step / 2 + (row % 2 ? step / 2 : 0); x < x0 + a[2]; x += step)
            ellipsePath(cr, x, y, a[5], a[5]);
    // All dots form one path, so a gradient spans the whole field instead of restarting in each
    // dot.
    fillWith(cr, s.fill);
    cairo_new_path(cr);
}

void checkerCells(cairo_t* cr, const Shape& s) {
    const std::vector<double>& a = s.args;
    double x0 = a[0] - a[2] / 2, y0 = a[1] - a[3] / 2, cell = a[4];
    cairo_save(cr);
    cairo_rectangle(cr, x0, y0, a[2], a[3]);
    // Cuts off the cells that reach past the box when its size is not a multiple of the cell. The
    // restore at the end lifts the clip.
    cairo_clip(cr);
    cairo_new_path(cr);
    int row = 0;
    for (double y = y0; y < y0 + a[3]; y += cell, ++row) {
        int col = 0;
        for (double x = x0; x < x0 + a[2]; x += cell, ++col)
            if ((row + col) % 2)
                cairo_rectangle(cr, x, y, cell, cell);
    }
    setColor(cr, s.alt);
    cairo_fill(cr);
    cairo_restore(cr);
}

// One pass of the shape: its silhouette in `silhouette` colour (the shadow), or its real paint.
void paintShape(cairo_t* cr, const Shape& s, const Color* silhouette) {
    bool outline = s.hasStroke && s.width > 0;
    if (s.kind == ShapeKind::Sprinkles) {
        // Sprinkles have no silhouette, so they cast no shadow, and a clearing shape of this kind
        // erases nothing.
        if (!silhouette)
            sprinkles(cr, s);
        return;
    }
    if (s.kind == ShapeKind::Dots) {
        // A copy, so that the shadow pass can swap a flat colour in for the fill.
        Shape flat = s;
        if (silhouette)
            flat.fill = {Paint::Kind::Solid, {*silhouette}};
        dots(cr, flat);
        return;
    }
    if (s.kind == ShapeKind::Line || s.kind == ShapeKind::Arc) {
        openPath(cr, s);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, s.width);
        setColor(cr, silhouette ? *silhouette : s.stroke);
        cairo_stroke(cr);
        if (s.kind == ShapeKind::Arc && s.head > 0) {
            arcHead(cr, s);
            setColor(cr, silhouette ? *silhouette : s.stroke);
            cairo_fill(cr);
        }
        return;
    }
    closedPath(cr, s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline lies outside the shape: stroke at double width, then fill over its inner half.
    if (outline) {
        // A width of 6 is stroked at 12, and the fill hides the inner 6. With no fill the whole
        // band of 12 stays visible.
        cairo_set_line_width(cr, s.width * 2);
        setColor(cr, silhouette ? *silhouette : s.stroke);
        cairo_stroke_preserve(cr);
    }
    if (silhouette) {
        // The inside is filled whatever the paint, so even an unfilled shape casts a solid shadow.
        setColor(cr, *silhouette);
        cairo_fill(cr);
        return;
    }
    fillWith(cr, s.fill);
    cairo_new_path(cr);
    if (s.kind == ShapeKind::Checker)
        checkerCells(cr, s);
}

// The last call acts on the points first: the anchor moves to the origin, the shape is squashed
// along its own vertical, turned and moved back. The offset comes outermost, so a shadow falls the
// same way however the shape is turned.
void transformFor(cairo_t* cr, const Shape& s, double dx, double dy) {
    Point c = anchorOf(s);
    cairo_translate(cr, dx, dy);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, s.rotate * degrees);
    cairo_scale(cr, 1, s.squash);
    cairo_translate(cr, -c.x, -c.y);
}

void drawShape(cairo_t* cr, const Shape& s) {
    if (s.clear) {
        cairo_save(cr);
        transformFor(cr, s, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        Shape hole = s;
        hole.hasShadow = false;
        // The clear operator erases wherever the shape covers and ignores the colour; passing one
        // merely selects the flat silhouette pass.
        paintShape(cr, hole, &s.stroke);
        cairo_restore(cr);
        return;
    }
    // Shadow and shape are combined at full strength first and faded once as a whole. Fading them
    // separately would let the shadow show through the shape.
    bool group = s.alpha < 1;
    if (group)
        cairo_push_group(cr);
    if (s.hasShadow) {
        cairo_save(cr);
        transformFor(cr, s, s.shadow.dx, s.shadow.dy);
        paintShape(cr, s, &s.shadow.color);
        cairo_restore(cr);
    }
    cairo_save(cr);
    transformFor(cr, s, 0, 0);
    paintShape(cr, s, nullptr);
    cairo_restore(cr);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, s.alpha);
    }
}

std::string writeJpeg(cairo_surface_t* surface, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return "cannot open " + path + " for writing";
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so it has to be set before them, and the
    // quality after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * 3);
    while (info.next_scanline < info.image_height) {
        // Rows lie stride bytes apart, which may be more than four bytes a pixel.
        const auto* px =
            reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(info.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            // Premultiplied ARGB over white.
            uint32_t p = px[x];
            unsigned a = p >> 24;
            for (int c = 0; c < 3; ++c) {
                unsigned v = (p >> (16 - 8 * c)) & 0xff;
                // Colours are already multiplied by alpha, so white only adds its uncovered share.
                // Half-transparent red with alpha 128 holds (128, 0, 0) and becomes (255, 127,
                // 127). A premultiplied channel is at most its alpha, so the sum stays within 255.
                row[static_cast<size_t>(x) * 3 + static_cast<size_t>(c)] =
                    static_cast<JSAMPLE>(v + (255 - a));
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    return std::fclose(file) == 0 ? "" : "cannot write " + path;
}

bool endsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

Surface drawPicture(const PictureRecipe& picture) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height));
    cairo_t* cr = cairo_create(surface.get());
    // Together with the flip this sends y = 0 to the bottom edge and y = height to the top row.
    // The shift must come before the flip, or the picture would land outside the surface.
    cairo_translate(cr, 0, picture.height);
    cairo_scale(cr, 1, -1);
    for (const Shape& shape : picture.shapes)
        drawShape(cr, shape);
    cairo_destroy(cr);
    // Finishes pending drawing before anyone reads the pixels directly, as writeJpeg does.
    cairo_surface_flush(surface.get());
    return surface;
}

std::string writePicture(cairo_surface_t* surface, const std::string& path) {
    // The comparison is case-sensitive, so a name ending in .JPG is written as PNG.
    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg"))
        return writeJpeg(surface, path);
    return writePng(surface, path);
}

void releaseFontCaches() {
    // Cairo's cached fonts hold fontconfig objects, so they have to go before fontconfig shuts
    // down.
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace assetgen
