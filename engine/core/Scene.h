#pragma once

#include "engine/core/Node.h"

namespace engine {

// The root of what the director shows. It covers the visible size.
class Scene : public Node {
public:
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
    Scene();
};

} // namespace engine
