#version 450 core
// The vertex colours are the colours to see; the frame writes sRGB, so they are made linear before
// the flat light scales them.

in vec4 vColour;
in vec3 vNormal;

out vec4 fragColour;

vec3 SrgbToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

void main() {
    float facing = max(dot(normalize(vNormal), normalize(vec3(0.35, 1.0, 0.25))), 0.0);
    fragColour = vec4(SrgbToLinear(vColour.rgb) * (0.55 + 0.45 * facing), vColour.a);
}
