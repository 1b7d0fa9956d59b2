// Uniform and normal random draws advancing a 32-bit seed.
#pragma once

#include <cstdint>

namespace tarsil {

// A uniform value on (0, 1).
double drawUniform(uint32_t& seed);
// A standard normal value.
double drawNormal(uint32_t& seed);

}  // namespace tarsil
