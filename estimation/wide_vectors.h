// Whether the estimation's loops may take their 256-bit (AVX2) versions on this processor.
// Those versions are compiled only for x86-64 with a GNU-compatible compiler.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define TARSIL_WIDE_VECTORS 1
#else
#define TARSIL_WIDE_VECTORS 0
#endif

namespace tarsil {

inline bool haveWideVectors() {
#if TARSIL_WIDE_VECTORS
  static const bool have = __builtin_cpu_supports("avx2") != 0;
  return have;
#else
  return false;
#endif
}

}  // namespace tarsil
