/*
 * Builds and deletes the two sprite programs, compiling one pair of sources with and without
 * TINTED defined. The vertex shader scales and shifts positions by u_ortho, which the drawing code
 * sets for each pass.
 */
#include "engine/render/SpritePrograms.h"

#include "engine/render/GlProgram.h"

#include <GLES2/gl2.h>

#include <string>

namespace engine {
namespace {

constexpr const char* kTag = "Renderer";

// Both programs from one pair of sources: the tinted one multiplies by the vertex colour.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_ortho;
varying vec2 v_texCoord;
#ifdef TINTED
attribute vec4 a_color;
varying vec4 v_color;
#endif
void main() {
    gl_Position = vec4(a_position * u_ortho.xy + u_ortho.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
#ifdef TINTED
    v_color = a_color;
#endif
}
)";

// The precision line is required: fragment shaders in GLSL ES have no default precision for
// floats.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
#ifdef TINTED
varying vec4 v_color;
#endif
void main() {
#ifdef TINTED
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
#else
    gl_FragColor = texture2D(u_texture, v_texCoord);
#endif
}
)";

SpriteProgram link(bool tinted) {
    const std::string prelude = tinted ? "#define TINTED\n" : "";
    const std::string vertex = prelude + kVertexShader, fragment = prelude + kFragmentShader;
    // In the order of SpriteAttribute.
    const GLuint program =
        linkProgram(kTag, vertex.c_str(), fragment.c_str(), {"a_position", "a_texCoord", "a_color"});
    // A failed link gives name 0 and location -1, the same values as an unset SpriteProgram.
    return {program, program ? glGetUniformLocation(program, "u_ortho") : -1};
}

} // namespace

SpritePrograms SpritePrograms::build() {
    SpritePrograms programs{link(true), link(false)};
    // If one program fails, the other is deleted too, so callers find both or neither.
    if (!programs.valid())
        programs.destroy();
    return programs;
}

// Resets the names to 0, so a second call deletes nothing.
void SpritePrograms::destroy() {
    for (SpriteProgram* p : {&tinted, &plain}) {
        if (p->name)
            glDeleteProgram(p->name);
        *p = {};
    }
}

} // namespace engine
