#pragma once
// Pictures out of the renderer: the frame's pixels, and contact sheets of several frames.
//
// readFrame() reads what the renderer's current target holds as RGBA, top row first; an empty
// image with `error` set when the renderer cannot be read. makeStoryboard() (declared in
// display.h) tiles frames in rows, each labelled with its game time, in the game's face.
#include <SDL.h>

#include <string>

#include "engine/gfx/display.h"

namespace eng {

Image readFrame(SDL_Renderer* renderer, int width, int height, std::string& error);

}  // namespace eng
