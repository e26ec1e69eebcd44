#pragma once
// Pictures the tests make themselves: what they show (a block pattern, one
// colour), the bytes of a BMP built field by field, of a JPEG compressed with
// libjpeg, and files written by the image library's own writers; and the
// header fields and JPEG markers the tests patch to make broken files.
// Byte containers are std::vector<unsigned char> or std::string, as the
// calling test keeps its bytes.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Color.h"

namespace pelorin::test_support {

using Bytes = std::vector<unsigned char>;

// ----- what a picture shows

// The colour of pixel (x, y) in the block pattern: distinct per 16 x 16
// block and flat inside it, so that JPEG keeps it close.
QRgb PatternColor(int x, int y);
QImage PatternImage(int width, int height);
// A picture of one colour (TColor, 0x00BBGGRR).
QImage FlatImage(int width, int height, TColor colour);

// ----- encoders

// A BMP with a 40-byte info header: the file header, the info header with
// these fields, the palette, then the pixel data as given.
struct BmpFields {
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  int bitsPerPixel = 24;
  uint32_t compression = 0;       // 0 RGB, 1 RLE8, 2 RLE4
  uint32_t imageSize = 0;         // the size of the pixel data it states
  uint32_t pixelsPerMetre = 0;    // both ways
  uint32_t coloursUsed = 0;       // 0: as many as the depth allows
  std::vector<uint32_t> palette;  // entries 0x00RRGGBB
};
Bytes BmpFile(const BmpFields& fields, const Bytes& pixels);

// An uncompressed 24-bit BMP of the image, rows bottom-up (or top-down, a
// negative height), 2835 pixels per metre.
Bytes EncodeBmp(const QImage& image, bool topDown = false);

// JPEG: RGB; gray; CMYK as Adobe writes it (inverted, with the Adobe
// marker); or RGB with the simple progression.
enum class JpegKind { Rgb, Gray, AdobeCmyk, Progressive };
struct JpegOptions {
  int quality = 95;
  JpegKind kind = JpegKind::Rgb;
  // Every component at full resolution; false: libjpeg's default, chroma at
  // half resolution both ways (it blurs colours across block edges).
  bool fullChroma = true;
};
Bytes EncodeJpeg(const QImage& image, const JpegOptions& options = {});

// The picture written by the image library's own writer in this format
// ("BMP", "JPEG", ...; JPEG at quality 100); false when it could not.
[[nodiscard]] bool SavePicture(const std::string& path, const QImage& image, const char* format);

// The bytes in another container (EncodeBmp and EncodeJpeg give Bytes).
template <class Out>
Out BytesAs(const Bytes& bytes) {
  return Out(bytes.begin(), bytes.end());
}

// ----- fields and markers

// Little-endian header fields.
template <class B>
void PutU16(B& b, size_t at, uint32_t v) {
  b[at] = static_cast<typename B::value_type>(v & 0xFF);
  b[at + 1] = static_cast<typename B::value_type>((v >> 8) & 0xFF);
}
template <class B>
void PutU32(B& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<typename B::value_type>((v >> (8 * i)) & 0xFF);
}
template <class B>
uint32_t GetU16(const B& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}
template <class B>
uint32_t GetU32(const B& b, size_t at) {
  return GetU16(b, at) | (GetU16(b, at + 2) << 16);
}

// Offset of the first SOFn marker segment (FF C0 .. FF C2), or npos.
template <class B>
size_t FindSof(const B& b) {
  for (size_t i = 2; i + 9 < b.size(); ++i) {
    const auto m = static_cast<unsigned char>(b[i + 1]);
    if (static_cast<unsigned char>(b[i]) == 0xFF && m >= 0xC0 && m <= 0xC2) return i;
  }
  return std::string::npos;
}
// Rewrites the frame size in the SOF segment.
template <class B>
void SetJpegSize(B& b, unsigned width, unsigned height) {
  const size_t sof = FindSof(b);
  if (sof == std::string::npos) throw std::runtime_error("no SOF marker in the JPEG");
  using V = typename B::value_type;
  b[sof + 5] = static_cast<V>((height >> 8) & 0xFF);
  b[sof + 6] = static_cast<V>(height & 0xFF);
  b[sof + 7] = static_cast<V>((width >> 8) & 0xFF);
  b[sof + 8] = static_cast<V>(width & 0xFF);
}
// Offset just past the first SOS segment header (start of entropy data), or 0.
template <class B>
size_t FindScanData(const B& b) {
  for (size_t i = 2; i + 4 < b.size(); ++i) {
    if (static_cast<unsigned char>(b[i]) == 0xFF && static_cast<unsigned char>(b[i + 1]) == 0xDA) {
      return i + 2 +
             ((static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]));
    }
  }
  return 0;
}

// Bytes from a fixed-seed generator (NULs and line breaks included).
template <class B = Bytes>
B RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  B b(size, 0);
  for (auto& c : b) c = static_cast<typename B::value_type>(gen() & 0xFF);
  return b;
}

}  // namespace pelorin::test_support
