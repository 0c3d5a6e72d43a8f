#pragma once

namespace engine {

// Which GL context the engine's GL names belong to. A phone loses its context when the app goes
// to the background (or the surface is remade): every name made before then is gone, and may
// even be handed out again by the new context for something else. So an object keeps the
// generation its names were made in; a stale one is never deleted, only made again, from its
// source, the next time it is used. Main thread only.
unsigned glContextGeneration();

// The context the names were made in is gone; a new one (if any) is current from now on.
void glContextLost();

} // namespace engine
