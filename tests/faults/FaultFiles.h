#pragma once
// Makers of sound and broken picture files and other bytes, and pixel
// helpers, shared by the command and the window fault tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Point.h"
#include "core/Random.h"
#include "tests/support/Pixels.h"

namespace pelorin::faults {

// A baseline (or progressive) JPEG with a pattern that has real entropy data.
std::string JpegBytes(int width, int height, bool progressive = false);
// A progressive JPEG of one flat colour: its scans are tiny, so repeating one
// makes a small file that asks for a lot of decoding work.
std::string FlatProgressiveJpeg(int width, int height);
// The offset of the first SOF marker's height field, or npos.
size_t JpegSofDimensions(const std::string& jpeg);
// The JPEG with the frame header's height and width replaced.
std::string JpegDeclaring(std::string jpeg, int width, int height);

// A bottom-up 24-bit BMP with a pattern, 54-byte header.
std::string BmpBytes(int width, int height);
// Little-endian field writes into a BMP header.
void PutU16(std::string& bytes, size_t at, uint16_t v);
void PutU32(std::string& bytes, size_t at, uint32_t v);

// Bytes from a fixed-seed generator (NULs and line breaks included).
std::string Noise(size_t size, uint32_t seed);

// Pixels looked up by colour, under the names the fault tests use.
using test_support::AnyColourNear;
using test_support::CountColour;

}  // namespace pelorin::faults
