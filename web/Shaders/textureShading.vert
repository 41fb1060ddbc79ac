#version 300 es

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
}
