#pragma once

#include <initializer_list>

namespace engine {

// Compiles and links a program from its two shaders, the attributes bound in the order given
// (the first at 0), and points its sampler "u_texture" at unit 0, leaving the program in use.
// 0 when a shader does not compile or the program does not link, with one log line under `tag`
// that says why. Needs a current GL context.
unsigned linkProgram(const char* tag, const char* vertexSource, const char* fragmentSource,
                     std::initializer_list<const char*> attributes);

} // namespace engine
