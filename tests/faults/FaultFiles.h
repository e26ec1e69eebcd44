#pragma once
// The picture files and other bytes the command and the window fault tests
// make (built with the shared makers in tests/support/Pictures.h, kept as
// std::string), and pixel helpers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/Pictures.h"
#include "tests/support/Pixels.h"

namespace pelorin::faults {

// A baseline (or progressive) JPEG of a pattern that changes at every pixel,
// so that its scans hold real entropy data.
std::string JpegBytes(int width, int height, bool progressive = false);
// A progressive JPEG of one flat colour: its scans are tiny, so repeating one
// makes a small file that asks for a lot of decoding work.
std::string FlatProgressiveJpeg(int width, int height);
// The JPEG with the frame header's height and width replaced.
std::string JpegDeclaring(std::string jpeg, int width, int height);

// A bottom-up 24-bit BMP, 54-byte header. File row y, column x: blue x * 9,
// green y * 13, red 200 (so file row 0 is the picture's last row).
std::string BmpBytes(int width, int height);

// Little-endian field writes into a BMP header.
using test_support::PutU16;
using test_support::PutU32;

// Bytes from a fixed-seed generator (NULs and line breaks included).
std::string Noise(size_t size, uint32_t seed);

// Pixels looked up by colour, under the names the fault tests use.
using test_support::AnyColourNear;
using test_support::CountColour;

}  // namespace pelorin::faults
