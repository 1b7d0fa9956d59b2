// Uniform and normal random draws on a 32-bit seed (PCG-RXS-M-XS-32, see kovrad05.h).
#include "kovrad05.h"

#include <cmath>
#include <numbers>

namespace tarsil {
namespace {

uint32_t nextBits(uint32_t& seed) {
  seed = seed * 747796405u + 2891336453u;
  const uint32_t word = ((seed >> ((seed >> 28u) + 4u)) ^ seed) * 277803737u;
  return (word >> 22u) ^ word;
}

}  // namespace

double drawUniform(uint32_t& seed) {
  // The half step keeps both ends open: the extremes are 2^-33 and 1 - 2^-33.
  return (static_cast<double>(nextBits(seed)) + 0.5) / 4294967296.0;
}

double drawNormal(uint32_t& seed) {
  const double radiusDraw = drawUniform(seed);
  const double angleDraw = drawUniform(seed);
  return std::sqrt(-2.0 * std::log(radiusDraw)) * std::cos(2.0 * std::numbers::pi * angleDraw);
}

}  // namespace tarsil
