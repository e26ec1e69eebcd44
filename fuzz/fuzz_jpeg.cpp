// Any bytes given to the JPEG decoder end in a picture of the declared size
// or in a PlatformError; never in a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/PlatformError.h"
#include "render/JpegDecoder.h"

// Smaller than the program's limit so that each input decodes in
// milliseconds; the limit check itself is the same code.
constexpr long long kFuzzMaxPixels = 4'000'000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    int warnings = 0;
    const QImage image = pelorin::DecodeJpegMemory(data, size, &warnings, kFuzzMaxPixels);
    if (image.isNull() || image.format() != QImage::Format_RGB32) std::abort();
    if (static_cast<long long>(image.width()) * image.height() > kFuzzMaxPixels) std::abort();
    if (warnings < 0) std::abort();
    // Touch the last row: every row must have been written into real memory.
    volatile QRgb last = image.pixel(image.width() - 1, image.height() - 1);
    (void)last;
  } catch (const pelorin::PlatformError&) {
  }
  return 0;
}
