/*
 * Visits the children between beginWhole and endWhole and keeps the latter's result for the next
 * visit; hiding clears it.
 */
#include "engine/nodes/WholeGroup.h"

#include "engine/render/Renderer.h"

namespace engine {

void WholeGroup::visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) {
    if (!isVisible()) {
        shown_ = false;
        return;
    }
    renderer.beginWhole();
    Node::visit(renderer, parentWorld, parentOpacity);
    shown_ = renderer.endWhole(shown_);
}

} // namespace engine
