// Uniform and normal random draws advancing a 32-bit seed.
//
// The generator is the 32-bit permuted congruential generator PCG-RXS-M-XS-32: each draw
// first advances the seed by the congruential step seed = seed * 747796405 + 2891336453
// (mod 2^32), whose period is 2^32 for every seed, 0 included, and then scrambles the new
// seed into a 32-bit output u by the fixed bijection
//   w = ((seed >> ((seed >> 28) + 4)) ^ seed) * 277803737,  u = (w >> 22) ^ w.
// The same seed always gives the same sequence of draws.
#pragma once

#include <cstdint>

namespace tarsil {

// A uniform value on (0, 1): (u + 0.5) / 2^32, never exactly 0 or 1. One step of the seed.
double drawUniform(uint32_t& seed);
// A standard normal value by the Box-Muller transform of two uniform draws u1, u2 (two steps
// of the seed): sqrt(-2 ln u1) * cos(2 pi u2).
double drawNormal(uint32_t& seed);

}  // namespace tarsil
