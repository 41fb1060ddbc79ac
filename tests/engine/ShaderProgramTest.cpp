/*
 * Builds shader programs from files and checks the result through OpenGL's own state and through
 * the text printed. The order is compile, link, then bind or look up uniforms; buildSpriteProgram
 * goes through the build for most tests, and one test makes the calls itself to get a program
 * without attributes. Sources are written to a scratch directory owned by the fixture. The later
 * tests expect each failure to be fatal and match its message.
 */
#include "engine/ShaderProgram.h"
#include "support/FatalExit.h"
#include "support/GLContext.h"
#include "support/ScratchDir.h"
#include "support/SpriteProgram.h"

#include <gtest/gtest.h>

#include <regex>

using testsupport::ScratchDir;
using Vantor::ShaderProgram;

namespace {
// The raw string ends at the closing brace with no line break, which
// LastLineWithoutLineBreakCompiles relies on.
const std::string VERTEX_SOURCE = R"(#version 130
in vec2 vertexPosition;
in vec4 vertexColor;
in vec2 vertexUV;
out vec4 fragmentColor;
out vec2 fragmentUV;
uniform mat4 P;
void main() {
    gl_Position = P * vec4(vertexPosition, 0.0, 1.0);
    fragmentColor = vertexColor;
    fragmentUV = vertexUV;
})";

// The uniform that main does not read is there for MissingUniformsAreFatal.
const std::string FRAGMENT_SOURCE = R"(#version 130
in vec4 fragmentColor;
in vec2 fragmentUV;
out vec4 color;
uniform sampler2D mySampler;
uniform float unused;
void main() {
    color = texture(mySampler, fragmentUV) * fragmentColor;
})";

class ShaderProgramTest : public ::testing::Test {
protected:
    // The tests and the program class call OpenGL directly, which needs a current context first.
    void SetUp() override { testsupport::ensureGLContext(); }

    // The game's way of building its program, from files written here.
    void build(ShaderProgram& program, const std::string& vertex, const std::string& fragment) {
        // Both names are fixed, so a second build in one test would overwrite the first one's
        // files.
        testsupport::buildSpriteProgram(program, dir.write("shader.vert", vertex),
                                        dir.write("shader.frag", fragment));
    }

    ScratchDir dir;
};

std::vector<bool> enabledArrays(int count) {
    std::vector<bool> enabled;
    for (int i = 0; i < count; ++i) {
        GLint on = 0;
        // Asks OpenGL which arrays are on for indices 0 to count - 1, so the answer doesn't depend
        // on what ShaderProgram believes it enabled.
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        enabled.push_back(on != 0);
    }
    return enabled;
}
} // namespace

TEST_F(ShaderProgramTest, ProjectShadersBuildAndReportOnlyTheirTwoLines) {
    ShaderProgram program;
    testing::internal::CaptureStdout();
    // These paths are relative, so this test depends on the directory it is run from.
    testsupport::buildSpriteProgram(program, "Shaders/textureShading.vert",
                                    "Shaders/textureShading.frag");
    const std::string printed = testing::internal::GetCapturedStdout();

    const std::regex expected("Created program (\\d+), with vertex shader \\d+, and fragment "
                              "shader \\d+\\.\nLinked shaders to program (\\d+)!\n");
    std::smatch match;
    // regex_match has to cover the whole output, so any extra line, such as a compiler warning,
    // fails the test.
    ASSERT_TRUE(std::regex_match(printed, match, expected)) << printed;
    // The groups are the program numbers from the two lines; creating and linking must name the
    // same program.
    EXPECT_EQ(match[1], match[2]);
    EXPECT_GE(program.uniformLocation("P"), 0);
    EXPECT_GE(program.uniformLocation("mySampler"), 0);
}

TEST_F(ShaderProgramTest, AttributesGetLocationsInBindingOrder) {
    ShaderProgram program;
    build(program, VERTEX_SOURCE, FRAGMENT_SOURCE);
    program.bind();
    GLint current = 0;
    // The program's id is taken from the current binding, which also shows that bind made it
    // current.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    ASSERT_NE(current, 0);
    const GLuint id = static_cast<GLuint>(current);
    EXPECT_EQ(glGetAttribLocation(id, "vertexPosition"), 0);
    EXPECT_EQ(glGetAttribLocation(id, "vertexColor"), 1);
    EXPECT_EQ(glGetAttribLocation(id, "vertexUV"), 2);
    // The fourth entry shows that bind stops at the three attributes the program has.
    EXPECT_EQ(enabledArrays(4), (std::vector<bool>{true, true, true, false}));

    program.unbind();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(enabledArrays(4), (std::vector<bool>{false, false, false, false}));
}

TEST_F(ShaderProgramTest, WithoutAttributesBindOnlySwitchesTheProgram) {
    ShaderProgram program;
    program.compileFiles(dir.write("a.vert", "#version 130\nvoid main() { gl_Position = "
                                             "vec4(0.0); }\n"),
                         dir.write("a.frag", "#version 130\nout vec4 c;\nvoid main() { c = "
                                             "vec4(1.0); }\n"));
    program.linkStages();
    // An array switched on from outside. With no attributes of its own, the program must leave it
    // on through both bind and unbind.
    glEnableVertexAttribArray(3);
    program.bind();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_NE(current, 0);
    EXPECT_EQ(enabledArrays(4), (std::vector<bool>{false, false, false, true}));
    program.unbind();
    EXPECT_EQ(enabledArrays(4), (std::vector<bool>{false, false, false, true}));
    // Switched off again so that it cannot affect later tests on the same context.
    glDisableVertexAttribArray(3);
}

TEST_F(ShaderProgramTest, LastLineWithoutLineBreakCompiles) {
    // The sources above end without a line break; a trailing "//" comment
    // would swallow "}" unless every line gets its own "\n".
    ShaderProgram program;
    build(program, VERTEX_SOURCE + "// end", FRAGMENT_SOURCE + "\n// end");
    EXPECT_GE(program.uniformLocation("P"), 0);
}

TEST_F(ShaderProgramTest, MissingUniformsAreFatal) {
    ShaderProgram program;
    build(program, VERTEX_SOURCE, FRAGMENT_SOURCE);
    EXPECT_FATAL(program.uniformLocation("Q"), "Uniform Q not found in shader(invalid index)! :(");
    // Declared, but dropped by the compiler as unused.
    EXPECT_FATAL(program.uniformLocation("unused"),
                 "Uniform unused not found in shader(invalid index)! :(");
}

TEST_F(ShaderProgramTest, UnreadableFileIsReportedWithItsReason) {
    struct Case {
        const char* name;
        const char* reason;
    };
    // Writing a file below it makes folder.vert a directory, so that path exists but cannot be
    // read as a file.
    dir.write("folder.vert/inside", "x");
    const std::string fragment = dir.write("ok.frag", FRAGMENT_SOURCE);
    for (const Case& c : {Case{"missing.vert", "No such file or directory"},
                          Case{"folder.vert", "Is a directory"}}) {
        const std::string path = dir.path(c.name);
        const std::string pathPattern = ScratchDir::pattern(c.name);
        ShaderProgram program;
        // The system's reason comes first and the fatal message after it. The group (.|\n)* allows
        // other lines in between, since a dot alone does not match a line break.
        EXPECT_FATAL_MATCHING(program.compileFiles(path, fragment),
                              pathPattern + testsupport::escapeRegex(std::string(": ") + c.reason) +
                                  "\n(.|\n)*0x[0-9a-f]+: Failed to open shader file " +
                                  pathPattern + "!");
    }
}

TEST_F(ShaderProgramTest, CompileErrorNamesTheFailingFileAfterItsLog) {
    // The vertex shader is sound, so the message must name the second file, not simply the first
    // one compiled.
    const std::string vertex = dir.write("good.vert", VERTEX_SOURCE);
    const std::string fragment = dir.write("bad.frag", "#version 130\nvoid main() { nonsense; }");
    ShaderProgram program;
    EXPECT_FATAL_MATCHING(program.compileFiles(vertex, fragment),
                          "error(.|\n)*\n(.|\n)*0x[0-9a-f]+: Shader \"" +
                              ScratchDir::pattern("bad.frag") + "\" failed to compile!\n");
}

TEST_F(ShaderProgramTest, EmptyShaderFileDoesNotCompile) {
    ShaderProgram program;
    EXPECT_FATAL_MATCHING(build(program, "", FRAGMENT_SOURCE),
                          "0x[0-9a-f]+: Shader \"" + ScratchDir::pattern("shader.vert") +
                              "\" failed to compile!");
}

TEST_F(ShaderProgramTest, StageWithoutMainFailsToLink) {
    ShaderProgram program;
    // A shader without main is accepted by the compiler on its own; the missing entry point shows
    // only when the stages are linked.
    EXPECT_FATAL(build(program, "#version 130\nvoid helper() {}\n", FRAGMENT_SOURCE),
                 "Shaders failed to link!");
}
