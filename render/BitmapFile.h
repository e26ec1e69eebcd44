#pragma once
// BMP files: read into a 24-bit QImage, with the header checks the image
// library leaves out (it accepts a truncated file and leaves the missing rows
// as the memory held them) and with every pixel the file does not define
// black; and written from an image, replacing the file safely.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pelorin {

// Largest picture accepted, in pixels (the same bound as for JPEG files).
inline constexpr long long kMaxBitmapPixels = 40'000'000;

inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";

// What the file header says about the pixel data.
struct BitmapHeader {
  uint32_t fileSize = 0;     // the header's file size field
  uint32_t pixelOffset = 0;  // where the header says the pixel data starts
  uint32_t infoSize = 0;     // 12 (OS/2 core header) or 40 and more
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  int bitsPerPixel = 0;
  uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
  uint32_t imageSize = 0;    // size of the pixel data, 0 allowed for RGB
  // Where the pixel data is read from: the offset, or the end of the header,
  // the colour masks and the palette when the offset points inside them.
  long long pixelStart = 0;
  // Bytes the file must hold at least: up to pixelStart and all pixel rows.
  long long requiredBytes = 0;
};

// Parses and checks the header of data[0 .. size-1]; false when the data
// cannot be a complete bitmap (bad magic, unsupported format, a size of zero
// or above kMaxBitmapPixels, a palette of more than 256 colours, run-length
// data without its size, or a file shorter than its header declares).
bool ParseBitmapHeader(const unsigned char* data, size_t size, BitmapHeader* header);

// Decodes a BMP held in memory into Format_RGB32. Pixels the file leaves
// undefined (run-length data that skips them or ends early) are black.
// scratchFill: what the decoding buffers are filled with before the file's
// pixels go into them; the picture never depends on it (the fuzz target
// decodes with two fills and compares). Throws PlatformError "Bitmap image
// is not valid".
QImage DecodeBitmap(const unsigned char* data, size_t size, uint32_t scratchFill = 0);

// Reads and decodes a BMP file. Throws PlatformError: cannot open with the
// path and the system's reason, "Bitmap file too large (limit ... bytes)",
// or "Bitmap image is not valid".
QImage ReadBitmapFile(const std::string& path);

// Writes the image as a standard 24-bit BMP, replacing the file as
// ReplaceFile does (io/FileReplace.h); throws PlatformError ("Cannot create
// file ..." or, when writing the data failed, "Cannot write file ...").
void WriteBitmapFile(const std::string& path, const QImage& image);

}  // namespace pelorin
