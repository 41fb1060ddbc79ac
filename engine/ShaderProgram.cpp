/*
 * Reads two shader sources, compiles them, links them into one GL program and switches that
 * program on and off together with its vertex arrays. The stage handles made in compileFiles are
 * used up by linkStages, which deletes them. The attribute counter raised between those two steps
 * supplies the locations fixed at link time and, later, the range of arrays that bind and unbind
 * toggle.
 */
#include "engine/ShaderProgram.h"

#include "engine/Engine.h"
#include "engine/FileIO.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace Vantor {

namespace {
// At least one character, so that an empty log reads as an empty string.
std::vector<char> emptyLog(GLint maxLength) {
    // The length GL reports already counts the terminating null, so 12 gives a 12-byte buffer with
    // no extra byte needed.
    return std::vector<char>(maxLength > 0 ? static_cast<std::size_t>(maxLength) : 1, '\0');
}
} // namespace

void ShaderProgram::compileFiles(const std::string& vertexPath, const std::string& fragmentPath) {
    programObject = glCreateProgram();

    vertexStage = glCreateShader(GL_VERTEX_SHADER);
    if (vertexStage == 0) {
        fatalExit("Vertex shader failed to be created!");
    }
    fragmentStage = glCreateShader(GL_FRAGMENT_SHADER);
    if (fragmentStage == 0) {
        fatalExit("Fragment shader failed to be created!");
    }

    std::cout << "Created program " << programObject << ", with vertex shader " << vertexStage
              << ", and fragment shader " << fragmentStage << "." << std::endl;

    compileStage(vertexPath, vertexStage);
    compileStage(fragmentPath, fragmentStage);
}

void ShaderProgram::compileStage(const std::string& filePath, GLuint shaderId) {
    std::ifstream vertexFile;
    if (!FileIO::openForReading(filePath, vertexFile)) {
        std::perror(filePath.c_str());
        fatalExit("Failed to open shader file " + filePath + "!");
    }

    // Every line, the last included, is handed to GL with exactly one "\n".
    std::string fileContent;
    std::string line;
    // getline strips the line feed; unless it is put back, a #version line or a // comment would
    // swallow the line after it.
    while (std::getline(vertexFile, line)) {
        fileContent += line + "\n";
    }
    vertexFile.close();

    const char* contentsPtr = fileContent.c_str();
    // GL copies the source during this call, so fileContent may die afterwards. The null length
    // array makes GL read up to the terminating null.
    glShaderSource(shaderId, 1, &contentsPtr, nullptr);
    glCompileShader(shaderId);

    GLint succes = 0;
    glGetShaderiv(shaderId, GL_COMPILE_STATUS, &succes);
    if (succes != 0) {
        return;
    }

    GLint maxLength = 0;
    glGetShaderiv(shaderId, GL_INFO_LOG_LENGTH, &maxLength);
    std::vector<char> errorLog = emptyLog(maxLength);
    glGetShaderInfoLog(shaderId, static_cast<GLsizei>(errorLog.size()), &maxLength,
                       errorLog.data());
    glDeleteShader(shaderId);

    std::printf("%s\n", errorLog.data());
    fatalExit("Shader \"" + filePath + "\" failed to compile!");
}

void ShaderProgram::bindAttribute(const std::string& attributeName) {
    // Locations follow call order from 0, so the third name gets location 2. GL applies them only
    // at the next link, hence before linkStages.
    glBindAttribLocation(programObject, static_cast<GLuint>(boundAttributes),
                         attributeName.c_str());
    ++boundAttributes;
}

void ShaderProgram::linkStages() {
    glAttachShader(programObject, vertexStage);
    glAttachShader(programObject, fragmentStage);
    glLinkProgram(programObject);

    GLint isLinked = 0;
    glGetProgramiv(programObject, GL_LINK_STATUS, &isLinked);
    if (isLinked == 0) {
        GLint maxLength = 0;
        glGetProgramiv(programObject, GL_INFO_LOG_LENGTH, &maxLength);
        std::vector<char> errorLog = emptyLog(maxLength);
        glGetProgramInfoLog(programObject, static_cast<GLsizei>(errorLog.size()), &maxLength,
                            errorLog.data());
        glDeleteProgram(programObject);
        glDeleteShader(vertexStage);
        glDeleteShader(fragmentStage);

        std::printf("%s\n", errorLog.data());
        fatalExit("Shaders failed to link!");
    }

    std::cout << "Linked shaders to program " << programObject << "!" << std::endl;

    // A shader deleted while attached is only marked for deletion, so both are detached first. The
    // linked program keeps its own executable and needs neither stage.
    glDetachShader(programObject, vertexStage);
    glDetachShader(programObject, fragmentStage);
    glDeleteShader(vertexStage);
    glDeleteShader(fragmentStage);
}

GLint ShaderProgram::uniformLocation(const std::string& uniformName) const {
    const GLint location = glGetUniformLocation(programObject, uniformName.c_str());
    // GL reports a missing name as -1, which is what GL_INVALID_INDEX (all bits set) becomes as a
    // GLint.
    if (location == static_cast<GLint>(GL_INVALID_INDEX)) {
        fatalExit("Uniform " + uniformName + " not found in shader(invalid index)! :(");
    }
    return location;
}

void ShaderProgram::bind() const {
    glUseProgram(programObject);
    // The enable flags belong to the current vertex array object, not to the program.
    for (int i = 0; i < boundAttributes; ++i) {
        glEnableVertexAttribArray(static_cast<GLuint>(i));
    }
}

void ShaderProgram::unbind() const {
    glUseProgram(0);
    for (int i = 0; i < boundAttributes; ++i) {
        glDisableVertexAttribArray(static_cast<GLuint>(i));
    }
}

} // namespace Vantor
