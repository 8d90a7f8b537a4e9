#version 450 core
// The style's colours are the colours to see; the frame writes sRGB, so they are made linear first
// and come out as the same bytes.

in vec4 vColour;

out vec4 fragColour;

vec3 SrgbToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

void main() {
    fragColour = vec4(SrgbToLinear(vColour.rgb), vColour.a);
}
