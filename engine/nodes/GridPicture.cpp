#include "engine/nodes/GridNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/BlendFunc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

// A grid whose only content is one upright picture draws that picture through the mesh itself:
// each tile's triangles are cut to the picture's rectangle, and what lies between their moved
// corners is moved as the target's picture would be. No target to clear, draw and switch to
// every frame; the picture is filtered once instead of twice.
namespace engine {
namespace {

// A corner of a cut triangle: where it lies flat (which picks its texel) and where the effect put it.
struct Corner {
    Vec2 flat, moved;
};

// A triangle cut by four edges has at most seven corners.
constexpr size_t kMaxCut = 8;
using Cut = std::array<Corner, kMaxCut>;

Corner between(const Corner& a, const Corner& b, float t) {
    return {a.flat + (b.flat - a.flat) * t, a.moved + (b.moved - a.moved) * t};
}

// Keeps the part where `offset` (a signed distance to an edge, flat) is not negative.
template <typename Offset>
size_t keep(const Corner* in, size_t n, Corner* out, Offset offset) {
    size_t m = 0;
    for (size_t i = 0; i < n && m < kMaxCut; ++i) {
        const Corner& a = in[i];
        const Corner& b = in[(i + 1) % n];
        const float da = offset(a.flat), db = offset(b.flat);
        if (da >= 0)
            out[m++] = a;
        if ((da >= 0) != (db >= 0) && m < kMaxCut)
            out[m++] = between(a, b, da / (da - db));
    }
    return m;
}

size_t cutToRect(Cut& corners, size_t n, const Rect& r) {
    Cut other{};
    n = keep(corners.data(), n, other.data(), [&](Vec2 p) { return p.x - r.minX(); });
    n = keep(other.data(), n, corners.data(), [&](Vec2 p) { return r.maxX() - p.x; });
    n = keep(corners.data(), n, other.data(), [&](Vec2 p) { return p.y - r.minY(); });
    n = keep(other.data(), n, corners.data(), [&](Vec2 p) { return r.maxY() - p.y; });
    return n;
}

} // namespace

struct GridNode::PictureSpace {
    const Sprite& picture;
    Rect shown;
    Affine world;
    VertexColor color;

    // As fractions of the picture from its bottom-left corner.
    Vec2 fraction(Vec2 flat) const {
        return {(flat.x - shown.minX()) / shown.size.width, (flat.y - shown.minY()) / shown.size.height};
    }
    // In the picture's pixels from its top-left corner.
    Vec2 texel(Vec2 flat) const {
        const Vec2 uv = picture.textureCoordinate(fraction(flat));
        return {uv.x * static_cast<float>(picture.texture()->width()),
                uv.y * static_cast<float>(picture.texture()->height())};
    }
    // Whether the tile from flat `low` to `high` may show any of the picture: its triangles
    // read texels only between those of its corners, and filtering reaches a little further.
    bool shows(Vec2 low, Vec2 high) const {
        const Vec2 a = texel(low), b = texel(high);
        const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))) - kFilterReach;
        const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x))) + kFilterReach;
        const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))) - kFilterReach;
        const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y))) + kFilterReach;
        return picture.texture()->mayShow({x0, y0, x1 - x0, y1 - y0});
    }
    Vertex vertex(const Corner& c) const {
        const Vec2 p = world.apply(c.moved);
        const Vec2 uv = picture.textureCoordinate(fraction(c.flat));
        return Vertex{p.x, p.y, uv.x, uv.y, color};
    }
};

const Sprite* GridNode::solePicture() const {
    if (children().size() != 1)
        return nullptr;
    const auto* sprite = dynamic_cast<const Sprite*>(children().front().get());
    if (!sprite || !sprite->children().empty() || !sprite->texture() || sprite->texture()->empty() ||
        !sprite->texture()->premultipliedAlpha() || sprite->blendFunc() != kBlendPremultiplied ||
        sprite->colorMask() != ColorMask{})
        return nullptr;
    const Affine t = sprite->nodeToParentTransform();
    const Size s = sprite->contentSize();
    if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0 || s.width <= 0 || s.height <= 0)
        return nullptr;
    return sprite;
}

float GridNode::columnLine(int i) const {
    return grid_->flatPoint(i, 0).x;
}

float GridNode::rowLine(int j) const {
    return grid_->flatPoint(0, j).y;
}

Rect GridNode::alongTileLines(const Rect& needed, const Rect& allowed) const {
    // Each side goes out from `needed` to the nearest tile line `allowed` still holds, so that no
    // tile is cut there; a side with none stays where `allowed` has it.
    auto axis = [](int count, auto at, float need0, float need1, float allow0, float allow1) {
        std::pair<float, float> sides{allow0, allow1};
        for (int k = 0; k <= count; ++k)
            if (at(k) >= allow0 && at(k) <= need0)
                sides.first = at(k);
        for (int k = count; k >= 0; --k)
            if (at(k) <= allow1 && at(k) >= need1)
                sides.second = at(k);
        return sides;
    };
    const GridSize g = grid_->size();
    const auto [x0, x1] = axis(
        g.columns, [this](int i) { return columnLine(i); }, needed.minX(), needed.maxX(), allowed.minX(),
        allowed.maxX());
    const auto [y0, y1] = axis(
        g.rows, [this](int j) { return rowLine(j); }, needed.minY(), needed.maxY(), allowed.minY(),
        allowed.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

GridNode::TileBlock GridNode::innerBlock(const Rect& cut) const {
    const GridSize g = grid_->size();
    // Flat corners grow with i and with j, so those inside the cut make one run each way; the
    // test is the cut's own (on the edge is inside), so a block tile is one the cut keeps whole.
    auto inside = [](int count, auto at, float low, float high, int& first, int& last) {
        first = 0;
        while (first <= count && at(first) < low)
            ++first;
        last = count;
        while (last >= 0 && at(last) > high)
            --last;
    };
    TileBlock b{0, 0, 0, 0, g};
    inside(
        g.columns, [this](int i) { return columnLine(i); }, cut.minX(), cut.maxX(), b.firstColumn,
        b.lastColumn);
    inside(
        g.rows, [this](int j) { return rowLine(j); }, cut.minY(), cut.maxY(), b.firstRow, b.lastRow);
    return b.empty() ? TileBlock{0, 0, 0, 0, g} : b;
}

GridNode::TileBlock GridNode::tilesMeeting(const Rect& cut) const {
    const GridSize g = grid_->size();
    // Tiles [first, last) each way that reach into the cut past its edge.
    auto meeting = [](int count, auto at, float low, float high, int& first, int& last) {
        first = 0;
        while (first < count && at(first + 1) <= low)
            ++first;
        last = count;
        while (last > first && at(last - 1) >= high)
            --last;
    };
    TileBlock b{0, 0, 0, 0, g};
    meeting(
        g.columns, [this](int i) { return columnLine(i); }, cut.minX(), cut.maxX(), b.firstColumn,
        b.lastColumn);
    meeting(
        g.rows, [this](int j) { return rowLine(j); }, cut.minY(), cut.maxY(), b.firstRow, b.lastRow);
    return b;
}

void GridNode::indexBlock(const PictureSpace& on, const TileBlock& b) {
    BlockKey key{b, {}, {}, on.picture.texture()->visibleBox(), on.picture.texture()->visibleRows()};
    if (!b.empty()) {
        key.lowTexel = on.texel(grid_->flatPoint(b.firstColumn, b.firstRow));
        key.highTexel = on.texel(grid_->flatPoint(b.lastColumn, b.lastRow));
    }
    if (key == indexedKey_ && pictureIndices_.size() >= blockIndices_) {
        pictureIndices_.resize(blockIndices_);
        return;
    }
    indexedKey_ = std::move(key);
    pictureIndices_.clear();
    const int across = b.lastColumn - b.firstColumn + 1;
    auto corner = [across](int i, int j) { return static_cast<uint16_t>(j * across + i); };
    for (int j = 0; j < b.lastRow - b.firstRow; ++j)
        for (int i = 0; i < b.lastColumn - b.firstColumn; ++i) {
            // A tile over texels that are all transparent would blend nothing in.
            if (!on.shows(grid_->flatPoint(b.firstColumn + i, b.firstRow + j),
                          grid_->flatPoint(b.firstColumn + i + 1, b.firstRow + j + 1)))
                continue;
            const uint16_t bl = corner(i, j), br = corner(i + 1, j), tl = corner(i, j + 1),
                           tr = corner(i + 1, j + 1);
            // Split as the target's mesh splits a tile.
            pictureIndices_.insert(pictureIndices_.end(), {bl, br, tl, tl, br, tr});
        }
    blockIndices_ = pictureIndices_.size();
}

bool GridNode::buildPictureMesh(const Affine& world, const Sprite& picture, float opacity) {
    const Affine t = picture.nodeToParentTransform();
    const Size content = picture.contentSize();
    const PictureSpace on{
        picture, t.applyRect({0, 0, content.width, content.height}), world,
        vertexColor(picture.color(), opacity * static_cast<float>(picture.opacity()) / 255, true)};
    // Children outside the node's rectangle are cut off, as the target cuts them.
    const Size area = contentSize();
    const Rect allowed = on.shown.intersection({0, 0, area.width, area.height});
    // Only what lies over texels that show needs drawing; the cut may reach past it up to
    // `allowed`, and does where that spares cutting tiles.
    const Rect needed = allowed.intersection(t.applyRect(picture.shownArea()));
    pictureVertices_.clear();
    if (allowed.empty() || needed.empty()) {
        pictureIndices_.clear();
        return true;
    }
    const Rect cut = alongTileLines(needed, allowed);
    const TileBlock block = innerBlock(cut);
    indexBlock(on, block);
    if (!block.empty())
        for (int j = block.firstRow; j <= block.lastRow; ++j)
            for (int i = block.firstColumn; i <= block.lastColumn; ++i)
                pictureVertices_.push_back(on.vertex({grid_->flatPoint(i, j), grid_->point(i, j)}));
    return cutEdgeTiles(on, cut, block);
}

bool GridNode::cutEdgeTiles(const PictureSpace& on, const Rect& cut, const TileBlock& block) {
    // The block's tiles, and a ring at most one tile wide around them when the cut is off the
    // tile lines.
    const TileBlock near = tilesMeeting(cut);
    if (near == block)
        return true;
    for (int j = near.firstRow; j < near.lastRow; ++j)
        for (int i = near.firstColumn; i < near.lastColumn; ++i) {
            const Corner bl{grid_->flatPoint(i, j), grid_->point(i, j)},
                tr{grid_->flatPoint(i + 1, j + 1), grid_->point(i + 1, j + 1)};
            // A tile the cut keeps whole is in the block; one wholly outside it leaves nothing,
            // and so does one over texels that do not show.
            if (block.contains(i, j) || tr.flat.x <= cut.minX() || bl.flat.x >= cut.maxX() ||
                tr.flat.y <= cut.minY() || bl.flat.y >= cut.maxY() || !on.shows(bl.flat, tr.flat))
                continue;
            const Corner br{grid_->flatPoint(i + 1, j), grid_->point(i + 1, j)},
                tl{grid_->flatPoint(i, j + 1), grid_->point(i, j + 1)};
            // The tile's two triangles, as the target's mesh splits it.
            for (const std::array<Corner, 3>& triangle : {std::array{bl, br, tl}, std::array{tl, br, tr}}) {
                Cut corners{};
                std::copy(triangle.begin(), triangle.end(), corners.begin());
                const size_t n = cutToRect(corners, 3, cut);
                if (n < 3)
                    continue;
                if (pictureVertices_.size() + n > kMaxCorners)
                    return false;
                const auto first = static_cast<uint16_t>(pictureVertices_.size());
                for (size_t k = 0; k < n; ++k)
                    pictureVertices_.push_back(on.vertex(corners[k]));
                for (size_t k = 1; k + 1 < n; ++k)
                    pictureIndices_.insert(pictureIndices_.end(), {first, static_cast<uint16_t>(first + k),
                                                                   static_cast<uint16_t>(first + k + 1)});
            }
        }
    return true;
}

} // namespace engine
