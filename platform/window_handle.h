// Opaque handle of a window of the platform layer.
#pragma once

#include <cstdint>

namespace tarsil {

using WindowHandle = std::uintptr_t;
inline constexpr WindowHandle kNoWindow = 0;

}  // namespace tarsil
