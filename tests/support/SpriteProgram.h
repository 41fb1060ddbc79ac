#pragma once

#include "engine/ShaderProgram.h"

#include <string>

namespace testsupport {

// Builds `program` from two shader files the way the game builds its own:
// the attributes at locations 0, 1 and 2, in the layout of Vantor::Vertex.
inline void buildSpriteProgram(Vantor::ShaderProgram& program, const std::string& vertexPath,
                               const std::string& fragmentPath) {
    program.compileFiles(vertexPath, fragmentPath);
    program.bindAttribute("vertexPosition");
    program.bindAttribute("vertexColor");
    program.bindAttribute("vertexUV");
    program.linkStages();
}

} // namespace testsupport
