#include "tests/actions/Fixture.h"

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "render/Colors.h"
#include "tests/support/Files.h"

namespace pelorin::testing {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

void WriteJpeg(const std::string& path, int width, int height, TColor colour) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[x * 3 + 0] = static_cast<JSAMPLE>(RedOf(colour));
    row[x * 3 + 1] = static_cast<JSAMPLE>(GreenOf(colour));
    row[x * 3 + 2] = static_cast<JSAMPLE>(BlueOf(colour));
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

void WriteBmp(const std::string& path, int width, int height, TColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)));
  if (!image.save(QString::fromStdString(path), "BMP")) throw std::runtime_error("cannot write " + path);
}

void ProgramTest::SetUp() {
  program.Start();
  host.ClearRecord();
}

std::string ProgramTest::WritePoints(const std::string& name, const std::string& text) {
  const std::string path = host.PathOf(name);
  test_support::WriteBytes(path, text);
  return path;
}

}  // namespace pelorin::testing
