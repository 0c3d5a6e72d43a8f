#pragma once

#include "engine/actions/Actions.h"
#include "engine/nodes/GridNode.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture;

// Actions that need a particular kind of node. On any other node they do nothing but take their time.

// Shows the pictures one after the other on a Sprite, `delayPerFrame` seconds each, and stays on
// the last one, or goes back to the sprite's picture from before when `restoreOriginal` is set.
// The pictures come from the texture cache when the action first starts.
ActionPtr animate(std::vector<std::string> frames, double delayPerFrame, bool restoreOriginal = false);
// The same with pictures already at hand: many sprites sharing the frames look each file up once.
ActionPtr animatePictures(std::vector<std::shared_ptr<Texture>> frames, double delayPerFrame,
                          bool restoreOriginal = false);

// Moves a ProgressBar's percentage from `from` to `to`.
ActionPtr progressFromTo(double duration, float from, float to);

// Ripples the children of a GridNode over a grid of `gridSize` tiles: each corner (x, y) rises by
// z = sin(pi * t * waves * 2 + (x + y) * 0.01) * amplitude at fraction t of the time. With no 3D
// camera the rise is shown as a camera would show it from straight ahead: the corner's offset
// from the grid's centre grows by z / depth (depth: the eye's distance for a 60 degree field of
// view over the visible height), and the corner moves up by z / 2 so that small amplitudes still
// show. While it runs the node draws through its grid; when it ends or is stopped, the node
// draws plainly again.
ActionPtr waves3D(double duration, GridSize gridSize, int waves, float amplitude);

} // namespace engine
