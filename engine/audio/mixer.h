#pragma once
// The sound device: SDL_mixer's voices behind AudioBackend.
#include <memory>
#include <string>

#include "engine/core/result.h"

namespace eng {

class AudioBackend;
class Log;

// SDL_mixer voices for sound sources. Without an audio device, why (the log has it too, as one
// warning: the game then runs silent).
Result<std::unique_ptr<AudioBackend>> openMixer(const std::string& assetRoot, Log& log);

}  // namespace eng
