/*
 * Splits a packed colour into 0-255 channels and joins channels back, with red in the lowest byte.
 */
#pragma once
// Packed colour values 0x00BBGGRR and the colours the program names.

#include <cstdint>

#include "core/Color.h"

namespace pelorin {

inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clFuchsia = 0xFF00FF;

inline constexpr int RedOf(TColor c) { return static_cast<int>(c & 0xFF); }
inline constexpr int GreenOf(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int BlueOf(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }
// Each channel keeps just its low 8 bits, so 256 wraps to 0 instead of clamping to 255; PackRGB(0,
// 128, 0) gives 0x008000, clGreen.
inline constexpr TColor PackRGB(int r, int g, int b) {
  return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

}  // namespace pelorin
