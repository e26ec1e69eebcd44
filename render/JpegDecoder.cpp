#include "render/JpegDecoder.h"

#include <QtGlobal>
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <memory>
#include <string>

#include <jpeglib.h>

#include "core/PlatformError.h"
#include "render/BitmapFile.h"

namespace pelorin {

namespace {

// A legitimate progressive picture has about ten scans; thousands of tiny
// scans would make a small file decode for minutes.
constexpr int kMaxScans = 1000;

// libjpeg reports errors through error_exit, which must not return: it jumps
// back into RunDecode. Warnings come through emit_message with level -1.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int warnings;
  bool tooManyScans;
};

void OnErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void OnEmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace output
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (err->warnings < INT_MAX) ++err->warnings;
  cinfo->err->num_warnings++;
}

void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->tooManyScans = true;
    std::longjmp(err->jump, 1);
  }
}

enum class Outcome { Decoded, Error, TooLarge, TooManyScans, NoMemory };

// Everything RunDecode touches lives here, outside its stack frame, so that
// nothing it changes after setjmp is lost by the jump back, and no C++
// object with a destructor is skipped by it.
struct DecodeJob {
  const unsigned char* data = nullptr;
  size_t size = 0;
  long long maxPixels = 0;
  QImage* image = nullptr;  // owned by the caller
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  jpeg_progress_mgr progress{};
  long long width = 0;
  long long height = 0;
  int code = 0;
};

void CmykRowToRgb32(const JSAMPLE* cmyk, uchar* out, JDIMENSION width, bool inverted) {
  auto* px = reinterpret_cast<QRgb*>(out);
  for (JDIMENSION i = 0; i < width; ++i) {
    int c = cmyk[4 * i], m = cmyk[4 * i + 1], y = cmyk[4 * i + 2], k = cmyk[4 * i + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // Stored inverted (as Adobe writes it): each channel is already 255 - ink.
    px[i] = qRgb(c * k / 255, m * k / 255, y * k / 255);
  }
}

Outcome RunDecode(DecodeJob* job) {
  job->cinfo.err = jpeg_std_error(&job->err.pub);
  job->err.pub.error_exit = OnErrorExit;
  job->err.pub.emit_message = OnEmitMessage;
  job->err.pub.output_message = OnOutputMessage;
  job->err.warnings = 0;
  job->err.tooManyScans = false;
  if (setjmp(job->err.jump) != 0) {
    job->code = job->err.pub.msg_code;
    jpeg_destroy_decompress(&job->cinfo);
    return job->err.tooManyScans ? Outcome::TooManyScans : Outcome::Error;
  }
  jpeg_create_decompress(&job->cinfo);
  job->progress.progress_monitor = OnProgress;
  job->cinfo.progress = &job->progress;
  jpeg_mem_src(&job->cinfo, job->data, static_cast<unsigned long>(job->size));
  jpeg_read_header(&job->cinfo, TRUE);

  job->width = job->cinfo.image_width;
  job->height = job->cinfo.image_height;
  if (job->width * job->height > job->maxPixels) {
    jpeg_destroy_decompress(&job->cinfo);
    return Outcome::TooLarge;
  }
  const bool cmyk = job->cinfo.jpeg_color_space == JCS_CMYK || job->cinfo.jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    job->cinfo.out_color_space = JCS_CMYK;
  } else {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    job->cinfo.out_color_space = JCS_EXT_BGRA;  // the byte order of QImage::Format_RGB32
#else
    job->cinfo.out_color_space = JCS_EXT_ARGB;
#endif
  }
  job->cinfo.scale_num = 1;
  job->cinfo.scale_denom = 1;
  jpeg_start_decompress(&job->cinfo);

  const JDIMENSION w = job->cinfo.output_width;
  const JDIMENSION h = job->cinfo.output_height;
  *job->image = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
  if (job->image->isNull()) {
    jpeg_destroy_decompress(&job->cinfo);
    return Outcome::NoMemory;
  }
  JSAMPARRAY cmykRow = nullptr;
  if (cmyk) {
    cmykRow = (*job->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->cinfo),
                                              JPOOL_IMAGE, w * 4, 1);
  }
  while (job->cinfo.output_scanline < h) {
    uchar* line = job->image->scanLine(static_cast<int>(job->cinfo.output_scanline));
    if (cmyk) {
      jpeg_read_scanlines(&job->cinfo, cmykRow, 1);
      CmykRowToRgb32(cmykRow[0], line, w, job->cinfo.saw_Adobe_marker);
    } else {
      JSAMPROW row = line;
      jpeg_read_scanlines(&job->cinfo, &row, 1);
    }
  }
  // The picture is complete; whatever follows its last scan is not read, so
  // trailing junk cannot turn a decoded picture into a failure.
  jpeg_destroy_decompress(&job->cinfo);
  return Outcome::Decoded;
}

std::string Dimensions(long long w, long long h) {
  return std::to_string(w) + " x " + std::to_string(h) + " pixels";
}

}  // namespace

QImage DecodeJpegMemory(const unsigned char* data, size_t size, int* warningCount,
                        long long maxPixels) {
  QImage image;
  auto job = std::make_unique<DecodeJob>();
  job->data = data;
  job->size = size;
  job->maxPixels = maxPixels;
  job->image = &image;
  const Outcome outcome = RunDecode(job.get());
  if (warningCount != nullptr) *warningCount = job->err.warnings;
  switch (outcome) {
    case Outcome::Decoded:
      return image;
    case Outcome::Error:
      throw PlatformError("JPEG error #" + std::to_string(job->code));
    case Outcome::TooLarge:
      throw PlatformError("JPEG image too large: " + Dimensions(job->width, job->height) +
                          " (limit " + std::to_string(maxPixels) + ")");
    case Outcome::TooManyScans:
      throw PlatformError("JPEG image has more than " + std::to_string(kMaxScans) + " scans");
    case Outcome::NoMemory:
      break;
  }
  throw PlatformError("Not enough memory for a JPEG image of " + Dimensions(job->width, job->height));
}

QImage DecodeJpegFile(const std::string& path, int* warningCount) {
  if (warningCount != nullptr) *warningCount = 0;
  bool tooLarge = false;
  const QByteArray bytes = ReadFileBytes(path, kMaxImageFileBytes, &tooLarge);
  if (tooLarge) {
    throw PlatformError("JPEG file too large (limit " + std::to_string(kMaxImageFileBytes) + " bytes)");
  }
  return DecodeJpegMemory(reinterpret_cast<const unsigned char*>(bytes.constData()),
                          static_cast<size_t>(bytes.size()), warningCount);
}

}  // namespace pelorin
