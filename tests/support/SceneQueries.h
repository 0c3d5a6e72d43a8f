#pragma once

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

#include <vector>

// Look-ups of the running screen that the game's tests share. Each screen is a scene holding one
// layer of the screen's own class, with its pop-ups as that layer's children.
namespace testsupport {

// The running scene's layer as a T; null when there is no scene, no layer or a layer of
// another class.
template <class T = engine::Node>
T* runningLayer() {
    engine::Scene* scene = engine::Director::get().runningScene();
    if (!scene || scene->children().empty())
        return nullptr;
    return dynamic_cast<T*>(scene->children().front().get());
}

// The children of `parent` that are a T, in the order of the children.
template <class T>
std::vector<T*> childrenOf(const engine::Node* parent) {
    std::vector<T*> found;
    if (!parent)
        return found;
    for (const auto& child : parent->children())
        if (auto* t = dynamic_cast<T*>(child.get()))
            found.push_back(t);
    return found;
}

// The first child of `parent` that is a T; null when there is none.
template <class T>
T* childOf(const engine::Node* parent) {
    auto found = childrenOf<T>(parent);
    return found.empty() ? nullptr : found.front();
}

} // namespace testsupport
