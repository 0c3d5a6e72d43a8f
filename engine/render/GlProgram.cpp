/*
 * Builds a GL program from two shader sources, compiling each, linking them and logging the
 * driver's message on failure. A failing path deletes the GL objects it made and returns 0, so a
 * caller has nothing to clean up.
 */
#include "engine/render/GlProgram.h"

#include "engine/system/Log.h"

#include <GLES2/gl2.h>

namespace engine {
namespace {

GLuint compile(const char* tag, GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log(tag, "shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

unsigned linkProgram(const char* tag, const char* vertexSource, const char* fragmentSource,
                     std::initializer_list<const char*> attributes) {
    GLuint vs = compile(tag, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(tag, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        // One of the two may have compiled; GL ignores a delete of 0, so both can be passed.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    GLuint location = 0;
    // Locations take effect only at the link, so they are bound before it.
    for (const char* attribute : attributes)
        glBindAttribLocation(program, location++, attribute);
    glLinkProgram(program);
    // The program keeps attached shaders alive, so these deletes only drop our own hold.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        log(tag, "shaders do not link: %s", info);
        glDeleteProgram(program);
        return 0;
    }
    // glUniform1i writes to the program in use, so this comes first.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    return program;
}

} // namespace engine
