#include "tests/faults/FaultFiles.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <random>
#include <stdexcept>

#include <jpeglib.h>


namespace pelorin::faults {

// ----- JPEG and BMP makers

namespace {

// Compresses rows made by pixel(x, y, rgb) with libjpeg.
template <class Pixel>
std::string Compress(int width, int height, bool progressive, Pixel pixel) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) pixel(x, y, &row[x * 3]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return bytes;
}

}  // namespace

std::string JpegBytes(int width, int height, bool progressive) {
  return Compress(width, height, progressive, [](int x, int y, JSAMPLE* rgb) {
    rgb[0] = static_cast<JSAMPLE>((x * 7 + y * 3) & 0xFF);
    rgb[1] = static_cast<JSAMPLE>((x * y) & 0xFF);
    rgb[2] = static_cast<JSAMPLE>((y * 11) & 0xFF);
  });
}

std::string FlatProgressiveJpeg(int width, int height) {
  return Compress(width, height, true, [](int, int, JSAMPLE* rgb) {
    rgb[0] = 120;
    rgb[1] = 130;
    rgb[2] = 140;
  });
}

size_t JpegSofDimensions(const std::string& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const auto m = static_cast<unsigned char>(jpeg[i + 1]);
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
      return i + 5;  // marker (2), length (2), precision (1)
    }
  }
  return std::string::npos;
}

std::string JpegDeclaring(std::string jpeg, int width, int height) {
  const size_t at = JpegSofDimensions(jpeg);
  if (at == std::string::npos) throw std::runtime_error("no frame header in the JPEG");
  jpeg[at] = static_cast<char>((height >> 8) & 0xFF);
  jpeg[at + 1] = static_cast<char>(height & 0xFF);
  jpeg[at + 2] = static_cast<char>((width >> 8) & 0xFF);
  jpeg[at + 3] = static_cast<char>(width & 0xFF);
  return jpeg;
}

void PutU16(std::string& bytes, size_t at, uint16_t v) {
  bytes[at] = static_cast<char>(v & 0xFF);
  bytes[at + 1] = static_cast<char>(v >> 8);
}

void PutU32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string BmpBytes(int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const uint32_t pixels = static_cast<uint32_t>(stride * height);
  std::string b(54 + pixels, '\0');
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, 54 + pixels);
  PutU32(b, 10, 54);
  PutU32(b, 14, 40);
  PutU32(b, 18, static_cast<uint32_t>(width));
  PutU32(b, 22, static_cast<uint32_t>(height));
  PutU16(b, 26, 1);
  PutU16(b, 28, 24);
  PutU32(b, 30, 0);
  PutU32(b, 34, pixels);
  PutU32(b, 38, 2835);
  PutU32(b, 42, 2835);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      b[at] = static_cast<char>(x * 9);       // blue
      b[at + 1] = static_cast<char>(y * 13);  // green
      b[at + 2] = static_cast<char>(200);     // red
    }
  }
  return b;
}

std::string Noise(size_t size, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

}  // namespace pelorin::faults
