#pragma once
// BMP files read into a 24-bit QImage, with the header checks the image
// library leaves out (it accepts a truncated file and paints the missing rows
// black).

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pelorin {

// Largest picture accepted, in pixels (the same bound as for JPEG files).
inline constexpr long long kMaxBitmapPixels = 40'000'000;
// Largest picture file read into memory.
inline constexpr long long kMaxImageFileBytes = 256LL * 1024 * 1024;

inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";

// What the file header says about the pixel data.
struct BitmapHeader {
  uint32_t fileSize = 0;    // the header's file size field
  uint32_t pixelOffset = 0; // where the pixel data starts
  uint32_t infoSize = 0;    // 12 (OS/2 core header) or 40 and more
  int32_t width = 0;
  int32_t height = 0;       // negative: rows stored top-down
  int bitsPerPixel = 0;
  uint32_t compression = 0; // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
  uint32_t imageSize = 0;   // size of the pixel data, 0 allowed for RGB
  // Bytes the file must hold at least: header, palette and all pixel rows.
  long long requiredBytes = 0;
};

// Parses and checks the header of data[0 .. size-1]; false when the data
// cannot be a complete bitmap (bad magic, unsupported format, a size of zero
// or above kMaxBitmapPixels, run-length data without its size, or a file
// shorter than its header declares).
bool ParseBitmapHeader(const unsigned char* data, size_t size, BitmapHeader* header);

// Decodes a BMP held in memory into Format_RGB32. Throws PlatformError
// "Bitmap image is not valid".
QImage DecodeBitmap(const unsigned char* data, size_t size);

// Reads and decodes a BMP file. Throws PlatformError: cannot open with the
// path and the system's reason, or "Bitmap image is not valid".
QImage ReadBitmapFile(const std::string& path);

// The whole content of a picture file, at most maxBytes, read as
// ReadWholeFile reads it (io/FileRead.h: the same open and read failures);
// sets *tooLarge (and returns nothing) when the file holds more than maxBytes.
QByteArray ReadFileBytes(const std::string& path, long long maxBytes, bool* tooLarge);

}  // namespace pelorin
