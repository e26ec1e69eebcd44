#pragma once
// Pictures made by the tests themselves: BMP bytes built field by field and
// JPEG files compressed with libjpeg.

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace pelorin::testing {

using Bytes = std::vector<unsigned char>;

inline void PutU16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
inline void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
inline uint32_t GetU32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint32_t GetU16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// The colour of pixel (x, y) in the test pictures: distinct per position, in
// large flat blocks so that JPEG keeps it close.
inline QRgb PatternColor(int x, int y) {
  const int bx = x / 16, by = y / 16;
  return qRgb((bx * 67 + 30) % 256, (by * 89 + 60) % 256, ((bx + by) * 41 + 90) % 256);
}

inline QImage PatternImage(int w, int h) {
  QImage im(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) im.setPixel(x, y, PatternColor(x, y));
  return im;
}

// An uncompressed 24-bit BMP with a 40-byte info header, written by hand.
inline Bytes MakeBmp24(const QImage& im, bool topDown = false) {
  const int w = im.width(), h = im.height();
  const uint32_t stride = static_cast<uint32_t>((w * 3 + 3) / 4 * 4);
  Bytes b(54 + stride * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, static_cast<uint32_t>(b.size()));
  PutU32(b, 10, 54);
  PutU32(b, 14, 40);
  PutU32(b, 18, static_cast<uint32_t>(w));
  PutU32(b, 22, static_cast<uint32_t>(topDown ? -h : h));
  PutU16(b, 26, 1);
  PutU16(b, 28, 24);
  PutU32(b, 34, stride * h);
  for (int row = 0; row < h; ++row) {
    const int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const QRgb c = im.pixel(x, y);
      const size_t at = 54 + row * stride + x * 3;
      b[at] = static_cast<unsigned char>(qBlue(c));
      b[at + 1] = static_cast<unsigned char>(qGreen(c));
      b[at + 2] = static_cast<unsigned char>(qRed(c));
    }
  }
  return b;
}

// JPEG bytes of an image, compressed with libjpeg (RGB, or CMYK as Adobe
// writes it: inverted, with the Adobe marker; or gray).
enum class JpegKind { Rgb, Gray, AdobeCmyk, Progressive };

inline Bytes EncodeJpeg(const QImage& im, int quality = 95, JpegKind kind = JpegKind::Rgb) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = static_cast<JDIMENSION>(im.width());
  c.image_height = static_cast<JDIMENSION>(im.height());
  c.input_components = kind == JpegKind::Gray ? 1 : (kind == JpegKind::AdobeCmyk ? 4 : 3);
  c.in_color_space = kind == JpegKind::Gray ? JCS_GRAYSCALE
                     : kind == JpegKind::AdobeCmyk ? JCS_CMYK
                                                   : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  // Full-resolution colour: subsampled chroma would blur the colours across
  // the pattern's block edges.
  for (int i = 0; i < c.num_components; ++i) {
    c.comp_info[i].h_samp_factor = 1;
    c.comp_info[i].v_samp_factor = 1;
  }
  if (kind == JpegKind::Progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(im.width()) * 4);
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < im.width(); ++x) {
      const QRgb p = im.pixel(x, y);
      if (kind == JpegKind::Gray) {
        row[x] = static_cast<unsigned char>(qGray(p));
      } else if (kind == JpegKind::AdobeCmyk) {
        // Inverted CMYK with K = 255 - max(r, g, b), as Adobe stores it.
        const int r = qRed(p), g = qGreen(p), bl = qBlue(p);
        const int k = std::max({r, g, bl});
        auto inv = [k](int v) { return k == 0 ? 0 : v * 255 / k; };
        row[4 * x] = static_cast<unsigned char>(inv(r));
        row[4 * x + 1] = static_cast<unsigned char>(inv(g));
        row[4 * x + 2] = static_cast<unsigned char>(inv(bl));
        row[4 * x + 3] = static_cast<unsigned char>(k);
      } else {
        row[3 * x] = static_cast<unsigned char>(qRed(p));
        row[3 * x + 1] = static_cast<unsigned char>(qGreen(p));
        row[3 * x + 2] = static_cast<unsigned char>(qBlue(p));
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes bytes(out, out + outSize);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

// Offset of the SOFn marker segment (0xFFC0 .. 0xFFC2), or 0.
inline size_t FindSof(const Bytes& b) {
  for (size_t i = 2; i + 9 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] >= 0xC0 && b[i + 1] <= 0xC2) return i;
  return 0;
}
// Rewrites the frame size in the SOF segment.
inline void SetJpegSize(Bytes& b, unsigned width, unsigned height) {
  const size_t sof = FindSof(b);
  if (sof == 0) throw std::runtime_error("no SOF marker");
  b[sof + 5] = static_cast<unsigned char>(height >> 8);
  b[sof + 6] = static_cast<unsigned char>(height & 0xFF);
  b[sof + 7] = static_cast<unsigned char>(width >> 8);
  b[sof + 8] = static_cast<unsigned char>(width & 0xFF);
}
// Offset just past the first SOS segment header (start of entropy data), or 0.
inline size_t FindScanData(const Bytes& b) {
  for (size_t i = 2; i + 4 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xDA) return i + 2 + ((b[i + 2] << 8) | b[i + 3]);
  return 0;
}

}  // namespace pelorin::testing
