#version 450 core
// Rectangles and text: the vertex colour, its alpha times the font atlas (the solid block is 1).
// Colours arrive as sRGB bytes and the frame writes sRGB, so they are made linear first and come
// out as the same bytes.
// A glyph's quad samples its 8 x 8 cell from the middle of the first texel to the middle of the
// last (no filtering reaches a neighbour); here it is spread over the whole cell again, so that
// every font pixel gets its eighth of the quad. With a pixel or more for each font pixel the
// nearest texel is taken; with less (a front end scaled down to fit a small window) the average
// of the font pixels under the pixel, so that no row or column of a letter falls between two
// pixels and is lost.

in vec2 vTexCoord;
in vec4 vColour;

uniform sampler2D uFont;

out vec4 fragColour;

vec3 SrgbToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}

// The average of the texels within `spread` of `at`, inside the cell from `cell`.
float AreaCover(vec2 at, vec2 spread, vec2 cell) {
    vec2 lo = max(at - spread * 0.5, cell);
    vec2 hi = min(at + spread * 0.5, cell + 8.0);
    float sum = 0.0;
    float area = 0.0;
    for (int j = 0; j < 10; ++j) {
        float y = floor(lo.y) + float(j);
        if (y >= hi.y) break;
        float h = min(hi.y, y + 1.0) - max(lo.y, y);
        for (int i = 0; i < 10; ++i) {
            float x = floor(lo.x) + float(i);
            if (x >= hi.x) break;
            float w = min(hi.x, x + 1.0) - max(lo.x, x);
            sum += texelFetch(uFont, ivec2(x, y), 0).r * w * h;
            area += w * h;
        }
    }
    return area > 0.0 ? sum / area : 0.0;
}

void main() {
    vec2 size = vec2(textureSize(uFont, 0));
    vec2 texel = vTexCoord * size;
    vec2 cell = floor(texel / 8.0) * 8.0;
    vec2 at = cell + (texel - cell - 0.5) * (8.0 / 7.0);
    vec2 spread = fwidth(vTexCoord) * size * (8.0 / 7.0);  // texels one pixel spans; 0 for rectangles
    float cover;
    if (max(spread.x, spread.y) <= 1.0) {
        // A pixel whose middle falls on the border of two font pixels (every fifth pixel at scale
        // 1.25) takes the later one, wherever the text stands: left to the interpolation's rounding
        // it takes either, and a letter drawn one pixel over would change its shape.
        cover = texelFetch(uFont, ivec2(clamp(floor(at + 1.0 / 256.0), cell, cell + 7.0)), 0).r;
    } else {
        cover = AreaCover(at, spread, cell);
    }
    fragColour = vec4(SrgbToLinear(vColour.rgb), vColour.a * cover);
}
