/*
 * Makes test pictures in memory and turns them into file bytes. The BMP path packs the pixels into
 * padded rows and hands them to BmpFile, which also takes pixel data and header fields straight
 * from a caller. The JPEG path drives libjpeg in the order it requires and copies the result out
 * of its buffer. No state is kept between calls.
 */
#include "tests/support/Pictures.h"

#include <QString>

#include <algorithm>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>

#include <jpeglib.h>

#include "render/DrawSurface.h"

namespace pelorin::test_support {

// Pixel (20, 5) lies in block (1, 0) and gets (97, 60, 131). The factors 67 and 89 are odd, so red
// and green repeat only after 256 blocks.
QRgb PatternColor(int x, int y) {
  const int bx = x / 16, by = y / 16;
  return qRgb((bx * 67 + 30) % 256, (by * 89 + 60) % 256, ((bx + by) * 41 + 90) % 256);
}

QImage PatternImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, PatternColor(x, y));
  }
  return image;
}

QImage FlatImage(int width, int height, TColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(ToQRgb(colour));
  return image;
}

// The fields are written as given and not checked against the pixels, so a file can state sizes it
// does not have.
Bytes BmpFile(const BmpFields& f, const Bytes& pixels) {
  // The two headers take 14 + 40 = 54 bytes; two palette entries move the pixels to offset 62.
  const size_t offset = 54 + 4 * f.palette.size();
  Bytes b(offset, 0);
  b.insert(b.end(), pixels.begin(), pixels.end());
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, static_cast<uint32_t>(b.size()));
  PutU32(b, 10, static_cast<uint32_t>(offset));
  PutU32(b, 14, 40);
  PutU32(b, 18, static_cast<uint32_t>(f.width));
  // The cast keeps the two's complement bits, so -2 is stored as FE FF FF FF.
  PutU32(b, 22, static_cast<uint32_t>(f.height));
  PutU16(b, 26, 1);
  PutU16(b, 28, static_cast<uint32_t>(f.bitsPerPixel));
  PutU32(b, 30, f.compression);
  PutU32(b, 34, f.imageSize);
  PutU32(b, 38, f.pixelsPerMetre);
  PutU32(b, 42, f.pixelsPerMetre);
  PutU32(b, 46, f.coloursUsed);
  // Little-endian order turns 0x00RRGGBB into the bytes blue, green, red, 0 that a BMP palette
  // holds.
  for (size_t i = 0; i < f.palette.size(); ++i) PutU32(b, 54 + 4 * i, f.palette[i]);
  return b;
}

Bytes EncodeBmp(const QImage& image, bool topDown) {
  const int w = image.width(), h = image.height();
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
  const size_t stride = static_cast<size_t>((w * 3 + 3) / 4 * 4);
  Bytes rows(stride * h, 0);
  for (int row = 0; row < h; ++row) {
    const int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const QRgb c = image.pixel(x, y);
      const size_t at = static_cast<size_t>(row) * stride + static_cast<size_t>(x) * 3;
      rows[at] = static_cast<unsigned char>(qBlue(c));
      rows[at + 1] = static_cast<unsigned char>(qGreen(c));
      rows[at + 2] = static_cast<unsigned char>(qRed(c));
    }
  }
  return BmpFile({.width = w,
                  .height = topDown ? -h : h,
                  .bitsPerPixel = 24,
                  .imageSize = static_cast<uint32_t>(rows.size()),
                  .pixelsPerMetre = 2835,
                  .palette = {}},
                 rows);
}

Bytes EncodeJpeg(const QImage& image, const JpegOptions& options) {
  const JpegKind kind = options.kind;
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // Given a null pointer, libjpeg allocates the buffer itself and leaves it to the caller to free.
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = static_cast<JDIMENSION>(image.width());
  c.image_height = static_cast<JDIMENSION>(image.height());
  c.input_components = kind == JpegKind::Gray ? 1 : (kind == JpegKind::AdobeCmyk ? 4 : 3);
  c.in_color_space = kind == JpegKind::Gray        ? JCS_GRAYSCALE
                     : kind == JpegKind::AdobeCmyk ? JCS_CMYK
                                                   : JCS_RGB;
  // The defaults depend on in_color_space and overwrite quality, sampling and scan settings, so
  // this call stands between the two.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, options.quality, TRUE);
  if (options.fullChroma) {
    for (int i = 0; i < c.num_components; ++i) {
      c.comp_info[i].h_samp_factor = 1;
      c.comp_info[i].v_samp_factor = 1;
    }
  }
  if (kind == JpegKind::Progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(image.width()) * 4);
  while (c.next_scanline < c.image_height) {
    const int y = static_cast<int>(c.next_scanline);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (kind == JpegKind::Gray) {
        row[x] = static_cast<unsigned char>(qGray(p));
      } else if (kind == JpegKind::AdobeCmyk) {
        // Inverted CMYK with K = 255 - max(r, g, b), as Adobe stores it.
        const int r = qRed(p), g = qGreen(p), bl = qBlue(p);
        const int k = std::max({r, g, bl});
        // (200, 100, 50) has k = 200 and is stored as 255, 127, 63, 200; black has k = 0 and skips
        // the division.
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
  // The copy must follow jpeg_finish_compress, which writes out the last data and sets outSize.
  Bytes bytes(out, out + outSize);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

bool SavePicture(const std::string& path, const QImage& image, const char* format) {
  return image.save(QString::fromStdString(path), format, 100);
}

}  // namespace pelorin::test_support
