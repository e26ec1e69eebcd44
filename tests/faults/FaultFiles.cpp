/*
 * Paints synthetic pictures, encodes them with the shared makers and hands the bytes back as
 * std::string. Both JPEG makers use one set of options, so they differ only in picture and scan
 * layout. A file from either can go through JpegDeclaring, after which its declared size and its
 * scans disagree.
 */
#include "tests/faults/FaultFiles.h"

#include <QImage>

#include "render/Colors.h"

namespace pelorin::faults {

namespace {

using test_support::BytesAs;
using test_support::EncodeBmp;
using test_support::EncodeJpeg;
using test_support::JpegKind;
using test_support::JpegOptions;

// Default chroma subsampling, as most cameras and editors write.
JpegOptions Options(bool progressive) {
  return JpegOptions{.quality = 90,
                     .kind = progressive ? JpegKind::Progressive : JpegKind::Rgb,
                     .fullChroma = false};
}

}  // namespace

std::string JpegBytes(int width, int height, bool progressive) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    // Each channel wraps at 256: at x 40, y 0 red is 280 & 0xFF = 24.
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb((x * 7 + y * 3) & 0xFF, (x * y) & 0xFF, (y * 11) & 0xFF));
  }
  return BytesAs<std::string>(EncodeJpeg(image, Options(progressive)));
}

std::string FlatProgressiveJpeg(int width, int height) {
  return BytesAs<std::string>(
      EncodeJpeg(test_support::FlatImage(width, height, PackRGB(120, 130, 140)), Options(true)));
}

// Taken by value, so the caller's string stays as it was and can be patched again with another
// size.
std::string JpegDeclaring(std::string jpeg, int width, int height) {
  test_support::SetJpegSize(jpeg, static_cast<unsigned>(width), static_cast<unsigned>(height));
  return jpeg;
}

std::string BmpBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    // With height 4, picture row 0 is file row 3 and gets green 39.
    const int fileRow = height - 1 - y;
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(200, (fileRow * 13) & 0xFF, (x * 9) & 0xFF));
  }
  return BytesAs<std::string>(EncodeBmp(image));
}

std::string Noise(size_t size, uint32_t seed) {
  return test_support::RandomBytes<std::string>(size, seed);
}

}  // namespace pelorin::faults
