/*
 * Draws a node's children through a mesh of movable tiles, choosing one of three ways each visit.
 * Without an active, shaped grid, or without a target, the children are drawn as in any node; a
 * sole picture goes straight into its own mesh; otherwise the children are drawn into target_ and
 * buildMesh lays that picture over the grid's corners. An effect must have called reshape before
 * the grid has points to draw. Texture coordinates come from the flat corners and positions from
 * the moved ones, and that difference is the distortion.
 */
#include "engine/nodes/GridNode.h"

#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

#include <cmath>

namespace engine {

void GridNode::Grid::reshape(GridSize size, Size area) {
    size.columns = std::max(size.columns, 1);
    size.rows = std::max(size.rows, 1);
    // Halves both ways until the corners fit 16-bit indices: 400 by 300 tiles need 401 * 301 =
    // 120701 corners, so they become 200 by 150 with 30351. Callers should read size() back rather
    // than assume what they asked for.
    while ((size.columns + 1) * (size.rows + 1) > kMaxCorners)
        size = {std::max(size.columns / 2, 1), std::max(size.rows / 2, 1)};
    if (size != size_ || area != area_) {
        size_ = size;
        area_ = area;
        points_.resize(static_cast<size_t>(size.columns + 1) * static_cast<size_t>(size.rows + 1));
    }
    // Runs even when size and area are unchanged, so that corners moved by an earlier effect do
    // not linger.
    for (int j = 0; j <= size_.rows; ++j)
        for (int i = 0; i <= size_.columns; ++i)
            points_[index(i, j)] = flatPoint(i, j);
}

// Needs an earlier reshape, since size_ starts at 0 by 0 and is the divisor here. With an area 480
// wide and 4 columns, i = 3 lies at x = 360.
Vec2 GridNode::Grid::flatPoint(int i, int j) const {
    return {area_.width * static_cast<float>(i) / static_cast<float>(size_.columns),
            area_.height * static_cast<float>(j) / static_cast<float>(size_.rows)};
}

GridNode::GridNode() : grid_(std::make_shared<Grid>()) {
    setContentSize(Director::get().visibleSize());
}

void GridNode::visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) {
    if (!grid_->active() || grid_->points().empty() || !isVisible()) {
        Node::visit(renderer, parentWorld, parentOpacity);
        return;
    }
    Affine world = parentWorld * nodeToParentTransform();
    float opacity = parentOpacity * static_cast<float>(this->opacity()) / 255.0f;
    if (const Sprite* picture = solePicture()) {
        if (!picture->isVisible())
            return;
        // False means the cut tiles overflowed one mesh; the partly filled picture vertices are
        // then left unsubmitted and the target path below takes over.
        if (buildPictureMesh(world, *picture, opacity)) {
            renderer.submitTriangles(globalZOrder(), *picture->texture(), pictureVertices_, pictureIndices_,
                                     kBlendPremultiplied);
            return;
        }
    }
    if (!prepareTarget()) {
        Node::visit(renderer, parentWorld, parentOpacity);
        return;
    }
    // The children are drawn in the node's own space, which is the target's: one point a pixel
    // from the node's bottom-left corner.
    target_->begin();
    target_->clear({0, 0, 0, 0});
    sortChildrenIfNeeded();
    // The node's opacity goes in here and its transform does not: buildMesh applies world to the
    // corners and uses white at full opacity, so neither counts twice.
    for (const auto& child : children())
        child->visit(renderer, Affine{}, opacity);
    target_->end();
    buildMesh(world);
    // The children's blending leaves premultiplied colour in the target.
    renderer.submitTriangles(globalZOrder(), *target_->texture(), vertices_, indices_, kBlendPremultiplied);
}

bool GridNode::prepareTarget() {
    Size s = contentSize();
    // Rounded up so that a fractional edge still has pixels: a width of 100.5 gets a target 101
    // wide.
    int w = static_cast<int>(std::ceil(s.width)), h = static_cast<int>(std::ceil(s.height));
    if (w < 1 || h < 1)
        return false;
    if (target_ && target_->pixelWidth() == w && target_->pixelHeight() == h)
        return true;
    // A size the GL refused once is not asked for again every frame.
    if (s == failedSize_)
        return false;
    target_ = RenderTarget::create(w, h);
    if (!target_)
        failedSize_ = s;
    return target_ != nullptr;
}

void GridNode::buildMesh(const Affine& world) {
    GridSize g = grid_->size();
    // Indices depend only on the tile counts, so they outlast corner movement and are rebuilt when
    // the counts change. meshSize_ starts at 0 by 0, which no reshaped grid has, so the first call
    // builds them.
    if (g != meshSize_) {
        meshSize_ = g;
        indices_.clear();
        auto corner = [g](int i, int j) { return static_cast<uint16_t>(j * (g.columns + 1) + i); };
        for (int j = 0; j < g.rows; ++j)
            for (int i = 0; i < g.columns; ++i) {
                // With 2 columns a row has 3 corners, so the first tile is 0, 1, 3, 4 and its
                // triangles are 0 1 3 and 3 1 4.
                uint16_t bl = corner(i, j), br = corner(i + 1, j), tl = corner(i, j + 1),
                         tr = corner(i + 1, j + 1);
                indices_.insert(indices_.end(), {bl, br, tl, tl, br, tr});
            }
    }
    const std::vector<Vec2>& points = grid_->points();
    vertices_.resize(points.size());
    float tw = static_cast<float>(target_->pixelWidth()), th = static_cast<float>(target_->pixelHeight());
    const VertexColor white = vertexColor({}, 1, true);
    for (int j = 0; j <= g.rows; ++j)
        for (int i = 0; i <= g.columns; ++i) {
            size_t k = static_cast<size_t>(j) * static_cast<size_t>(g.columns + 1) + static_cast<size_t>(i);
            // Divided below by the target's size, not the node's, to allow for the rounding up:
            // flat x = 100.5 in a target 101 wide reads at about 0.995.
            Vec2 flat = grid_->flatPoint(i, j);
            Vec2 p = world.apply(points[k]);
            // The target's rows run from the bottom, as the node's y does.
            vertices_[k] = {p.x, p.y, flat.x / tw, flat.y / th, white};
        }
}

} // namespace engine
