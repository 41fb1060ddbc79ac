#pragma once

#include <GL/glew.h>

#include <string>

namespace Vantor {

// One GL program built from a vertex and a fragment shader file. Every
// failure ends the process through fatalExit with its own message.
//
// Order of use: compileFiles once, bindAttribute for each vertex input (in
// location order), linkStages once; then bind / uniformLocation / unbind.
// No GL object is released by the destructor: the program lives as long as
// the context.
class ShaderProgram {
public:
    void compileFiles(const std::string& vertexPath, const std::string& fragmentPath);
    void bindAttribute(const std::string& attributeName);
    void linkStages();

    // Looked up on every call; a name the linked program lacks (or that the
    // compiler dropped as unused) is fatal.
    GLint uniformLocation(const std::string& uniformName) const;

    void bind() const;
    void unbind() const;

private:
    void compileStage(const std::string& filePath, GLuint shaderId);

    int boundAttributes = 0;
    GLuint programObject = 0;
    GLuint vertexStage = 0;
    GLuint fragmentStage = 0;
};

} // namespace Vantor
