#include "render/PngEncoder.h"

#include <QtGlobal>
#include <algorithm>
#include <csetjmp>
#include <exception>
#include <memory>
#include <string>

#include <png.h>

#include "core/PlatformError.h"

namespace pelorin {

namespace {

// Rows between two calls of the progress: about a hundred calls for the
// largest pictures, each a small fraction of a millisecond apart.
constexpr int kBandRows = 64;

// libpng reports errors by jumping back to its setjmp point, so everything
// the encoding touches lives here, outside the frame that jumps.
struct EncodeJob {
  const QImage* image = nullptr;
  std::string out;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

void Append(png_structp png, png_bytep data, png_size_t size) {
  auto* job = static_cast<EncodeJob*>(png_get_io_ptr(png));
  try {
    job->out.append(reinterpret_cast<const char*>(data), size);
  } catch (const std::exception&) {
    // No exception may cross libpng's C frames: its own error path instead.
    png_error(png, "out of memory");
  }
}

void Flush(png_structp) {}

// Encodes rows [from, to); the header is written before the first band.
// False when libpng failed.
bool EncodeRows(EncodeJob* job, int from, int to) {
  if (setjmp(png_jmpbuf(job->png)) != 0) return false;
  if (from == 0) {
    png_set_write_fn(job->png, job, Append, Flush);
    png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(job->image->width()),
                 static_cast<png_uint_32>(job->image->height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(job->png, 1);
    png_set_filter(job->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(job->png, job->info);
    // Format_RGB32 holds each pixel as 0xffRRGGBB: drop the unused byte.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(job->png);
    png_set_filler(job->png, 0, PNG_FILLER_AFTER);
#else
    png_set_filler(job->png, 0, PNG_FILLER_BEFORE);
#endif
  }
  for (int y = from; y < to; ++y)
    png_write_row(job->png, const_cast<png_bytep>(job->image->constScanLine(y)));
  if (to == job->image->height()) png_write_end(job->png, job->info);
  return true;
}

}  // namespace

std::optional<std::string> EncodePng(const QImage& image, const PngProgress& progress) {
  const QImage rgb =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull() || rgb.width() <= 0 || rgb.height() <= 0)
    throw PlatformError("The picture could not be encoded as PNG.");
  auto job = std::make_unique<EncodeJob>();
  job->image = &rgb;
  job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (job->png != nullptr) job->info = png_create_info_struct(job->png);
  struct Destroy {
    EncodeJob& job;
    ~Destroy() { png_destroy_write_struct(&job.png, &job.info); }
  } destroy{*job};
  if (job->info == nullptr) throw PlatformError("The picture could not be encoded as PNG.");

  const int height = rgb.height();
  for (int from = 0; from < height; from += kBandRows) {
    const int to = std::min(height, from + kBandRows);
    if (!EncodeRows(job.get(), from, to))
      throw PlatformError("The picture could not be encoded as PNG.");
    if (progress && !progress(to, height)) return std::nullopt;
  }
  return std::move(job->out);
}

}  // namespace pelorin
