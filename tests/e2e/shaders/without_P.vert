#version 130

in vec2 vertexPosition;
in vec4 vertexColor;
in vec2 vertexUV;

out vec4 fragmentColor;
out vec2 fragmentUV;

// No camera matrix: the program links, but the frame cannot set "P".
void main() {
    gl_Position = vec4(vertexPosition, 0.0, 1.0);
    fragmentColor = vertexColor;
    fragmentUV = vertexUV;
}
