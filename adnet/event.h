#pragma once
// An SDK event: handlers subscribe on the main thread; the network raises it from its own
// thread, with its arguments (engine/core/event.h).
#include "engine/core/event.h"

namespace adnet {

template <class Args>
using Event = eng::EventOf<Args>;

}  // namespace adnet
