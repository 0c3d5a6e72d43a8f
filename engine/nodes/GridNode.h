#pragma once

#include "engine/core/Node.h"
#include "engine/render/Vertex.h"
#include "engine/render/VisibleRows.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class RenderTarget;
class Sprite;

// Tiles across and up.
struct GridSize {
    int columns = 1, rows = 1;
    constexpr bool operator==(const GridSize&) const = default;
};

// A node whose children a grid effect can distort (rippling liquid, rolled dough). While an effect
// holds the grid, the children are drawn into a render target the size of the node, and that
// picture is drawn through a mesh of tiles whose corners the effect moves. With no effect the
// node draws its children as any node does, at no extra cost. Children outside the node's
// rectangle are cut off while an effect runs. When the only child is one upright picture with no
// children of its own, the mesh draws that picture itself, with no target. Created the size of the
// visible screen, as a full-screen layer is.
class GridNode : public Node {
public:
    // The tile corners an effect writes. Shared with the effects, so an effect that outlives its
    // node never writes into freed memory.
    class Grid {
    public:
        // Effects hold the grid while they run; the grid is drawn while anyone holds it.
        void acquire() { ++holders_; }
        void release() { holders_ = std::max(holders_ - 1, 0); }
        bool active() const { return holders_ > 0; }

        // Sets the tiling over `area` and makes it flat. Keeps the storage when nothing changed.
        void reshape(GridSize size, Size area);
        GridSize size() const { return size_; }
        Size area() const { return area_; }
        // Corner (i, j), i across from 0 to columns, j up from 0 to rows, in the node's space:
        // where it lies when flat, and where the effect has put it.
        Vec2 flatPoint(int i, int j) const;
        Vec2& point(int i, int j) { return points_[index(i, j)]; }
        const std::vector<Vec2>& points() const { return points_; }

    private:
        size_t index(int i, int j) const {
            return static_cast<size_t>(j) * static_cast<size_t>(size_.columns + 1) + static_cast<size_t>(i);
        }

        int holders_ = 0;
        GridSize size_{0, 0};
        Size area_;
        std::vector<Vec2> points_;
    };

    // At most this many corners, so that one mesh fits the renderer's 16-bit indices.
    static constexpr int kMaxCorners = 65536;

    static std::shared_ptr<GridNode> create() { return std::make_shared<GridNode>(); }
    GridNode();

    const std::shared_ptr<Grid>& grid() const { return grid_; }
    bool gridActive() const { return grid_->active(); }

    void visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) override;

private:
    // False when no render target can be had; the children are then drawn straight.
    bool prepareTarget();
    void buildMesh(const Affine& world);
    // The child that the mesh may draw itself, or null.
    const Sprite* solePicture() const;
    // False when the cut tiles would be more than one mesh can hold.
    bool buildPictureMesh(const Affine& world, const Sprite& picture, float opacity);

    // Tiles [first, last) across and up that lie wholly inside the picture's cut: their corners
    // are shared and their indices kept from frame to frame, so only the edge tiles are cut.
    struct TileBlock {
        int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
        GridSize grid{0, 0};
        constexpr bool operator==(const TileBlock&) const = default;
        bool empty() const { return lastColumn <= firstColumn || lastRow <= firstRow; }
        bool contains(int i, int j) const {
            return i >= firstColumn && i < lastColumn && j >= firstRow && j < lastRow;
        }
    };
    // What the block's indices were made for: its tiles, where they lie on the picture's texels
    // and what of those shows. The same key gives the same indices.
    struct BlockKey {
        TileBlock block;
        Vec2 lowTexel, highTexel;
        TexelBox visible;
        std::shared_ptr<const VisibleRows> rows;
        bool operator==(const BlockKey&) const = default;
    };
    // Where the node's flat points fall on the sole picture, and the vertices drawn there.
    struct PictureSpace;
    // Where the flat grid's column line i and row line j lie.
    float columnLine(int i) const;
    float rowLine(int j) const;
    Rect alongTileLines(const Rect& needed, const Rect& allowed) const;
    TileBlock innerBlock(const Rect& cut) const;
    TileBlock tilesMeeting(const Rect& cut) const;
    void indexBlock(const PictureSpace& on, const TileBlock& block);
    // False when the cut tiles would be more than one mesh can hold.
    bool cutEdgeTiles(const PictureSpace& on, const Rect& cut, const TileBlock& block);

    std::shared_ptr<Grid> grid_;
    std::shared_ptr<RenderTarget> target_;
    Size failedSize_;
    GridSize meshSize_{0, 0};
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<Vertex> pictureVertices_;
    std::vector<uint16_t> pictureIndices_;
    BlockKey indexedKey_;
    size_t blockIndices_ = 0;
};

} // namespace engine
