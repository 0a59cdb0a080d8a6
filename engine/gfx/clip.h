#pragma once
// Textured quads kept inside what the software renderer's triangle filler handles. It works in
// 32-bit fixed point: a vertex far outside the target, or a triangle whose doubled area times a
// texel coordinate passes 2^31, overflows and reads outside the texture (a crash, for a large
// turned sprite or particle). Such quads are clipped to the target and cut into triangles it
// takes; every other quad goes in exactly as before, so the picture does not change.
#include <SDL_render.h>

#include <vector>

namespace eng {

// Appends the quad `q` (drawn as the triangles 0-1-2 and 0-2-3) to `vertices` and `indices`,
// for a target of targetW x targetH pixels and a texture of texW x texH texels. A quad wholly
// outside the target, or with a corner that is not a number, adds nothing.
void appendQuad(const SDL_Vertex q[4], int targetW, int targetH, int texW, int texH, std::vector<SDL_Vertex>& vertices,
                std::vector<int>& indices);

// Whether the software renderer takes the triangle a-b-c as it is.
bool rendererTakes(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int targetW, int targetH, int texW,
                   int texH);

}  // namespace eng
