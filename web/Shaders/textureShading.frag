#version 300 es

// GLSL ES has no default precision for floats in the fragment stage.
precision mediump float;

in vec4 fragmentColor;
in vec2 fragmentUV;

out vec4 color;

uniform sampler2D mySampler;

void main() {
    // The texture's colours are tinted by the sprite's colour, alpha included.
    color = texture(mySampler, fragmentUV) * fragmentColor;
}
