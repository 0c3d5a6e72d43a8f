#pragma once

#include "engine/core/Node.h"

#include <memory>

namespace engine {

// A node whose children are drawn whole (Renderer::beginWhole): nothing of them shows until every
// picture among them is on the GL side, their first uploads spread over frames. Once it has shown
// something it is never left out again, so what it shows cannot vanish for a frame when it gains
// a picture.
class WholeGroup : public Node {
public:
    static std::shared_ptr<WholeGroup> create() { return std::make_shared<WholeGroup>(); }

    void visit(Renderer& renderer, const Affine& parentWorld, float parentOpacity) override;

private:
    bool shown_ = false;
};

} // namespace engine
