#include "render/JpegDecoder.h"

#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs size_t and FILE declared first
#include <memory>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "core/PlatformError.h"
#include "render/PictureFile.h"

namespace pelorin {

namespace {

// Every scan of a progressive file is decoded over the whole picture, so a
// small file of many tiny scans can keep the decoder busy for a long time
// (999 scans of 6000 x 6000 pixels took 9 s). The work a file may ask for
// is that of kWorkScans scans of the largest picture allowed: a real picture
// has 10 to 20 scans, which fit even at that size, while such a file is
// refused after about a second. Each scan also costs a fixed amount,
// counted as kScanOverheadPixels, so that thousands of scans of a tiny
// picture are refused too.
constexpr long long kWorkScans = 25;
constexpr long long kScanOverheadPixels = 65'536;

// libjpeg reports errors through error_exit, which must not return: it jumps
// back into RunDecode. Warnings come through emit_message with level -1.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int warnings;
  long long scanLimit;  // scans the work budget allows for this picture
  bool tooManyScans;
  bool headerRead;  // an early end from here on cuts the picture itself
  bool truncated;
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
  // The data ran out inside the picture, at the end of the file or at a
  // marker before the scan was complete: libjpeg would go on filling the
  // rest gray, which would pass for a picture. (Inside the header the error
  // that follows names what is missing.) Stray bytes before a marker and
  // similar warnings leave the picture whole and are only counted.
  const int code = cinfo->err->msg_code;
  if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && err->headerRead) {
    err->truncated = true;
    std::longjmp(err->jump, 1);
  }
}

void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (d->input_scan_number > err->scanLimit) {
    err->tooManyScans = true;
    std::longjmp(err->jump, 1);
  }
}

enum class Outcome { Decoded, Error, Truncated, TooLarge, TooManyScans, NoMemory };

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
  job->err.headerRead = false;
  job->err.truncated = false;
  job->err.scanLimit = LLONG_MAX;
  if (setjmp(job->err.jump) != 0) {
    job->code = job->err.pub.msg_code;
    jpeg_destroy_decompress(&job->cinfo);
    if (job->err.truncated) return Outcome::Truncated;
    return job->err.tooManyScans ? Outcome::TooManyScans : Outcome::Error;
  }
  jpeg_create_decompress(&job->cinfo);
  job->progress.progress_monitor = OnProgress;
  job->cinfo.progress = &job->progress;
  jpeg_mem_src(&job->cinfo, job->data, static_cast<unsigned long>(job->size));
  jpeg_read_header(&job->cinfo, TRUE);
  job->err.headerRead = true;

  job->width = job->cinfo.image_width;
  job->height = job->cinfo.image_height;
  if (job->width * job->height > job->maxPixels) {
    jpeg_destroy_decompress(&job->cinfo);
    return Outcome::TooLarge;
  }
  job->err.scanLimit = std::max<long long>(
      1, kWorkScans * job->maxPixels / (job->width * job->height + kScanOverheadPixels));
  const bool cmyk =
      job->cinfo.jpeg_color_space == JCS_CMYK || job->cinfo.jpeg_color_space == JCS_YCCK;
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
    case Outcome::Truncated:
      throw JpegTruncated();
    case Outcome::TooLarge:
      throw PlatformError("JPEG image too large: " + Dimensions(job->width, job->height) +
                          " (limit " + std::to_string(maxPixels) + ")");
    case Outcome::TooManyScans:
      throw PlatformError("JPEG image has too many scans for its size: more than " +
                          std::to_string(job->err.scanLimit) + " scans of " +
                          Dimensions(job->width, job->height));
    case Outcome::NoMemory:
      break;
  }
  throw PlatformError("Not enough memory for a JPEG image of " +
                      Dimensions(job->width, job->height));
}

QImage DecodeJpegFile(const std::string& path, int* warningCount) {
  if (warningCount != nullptr) *warningCount = 0;
  const std::string bytes = ReadPictureFile(path, "JPEG");
  try {
    return DecodeJpegMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            warningCount);
  } catch (const JpegTruncated&) {
    throw PlatformError("JPEG file is truncated: " + path);
  }
}

}  // namespace pelorin
