// Any bytes given to the BMP loader end in a picture or in a PlatformError;
// never in a crash, a hang, a picture larger than the limit, or pixels that
// depend on what the decoding memory held before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QtGlobal>

#include "core/PlatformError.h"
#include "render/BitmapFile.h"
#include "render/DrawSurface.h"

// The image library warns about palette indexes it ignores; thousands of such
// lines would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return 0;
}

namespace {

// The decode with its buffers filled with `fill` first; null when refused.
QImage Decode(const uint8_t* data, size_t size, uint32_t fill) {
  try {
    return pelorin::DecodeBitmap(data, size, fill);
  } catch (const pelorin::PlatformError&) {
    return QImage();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelorin::BitmapHeader header;
  const bool plausible = pelorin::ParseBitmapHeader(data, size, &header);
  const QImage image = Decode(data, size, 0x00000000u);
  // The same file decoded into memory that held other bytes: a pixel the
  // file does not define would come out differently.
  const QImage again = Decode(data, size, 0xFFFFFFFFu);
  if (image.isNull() != again.isNull()) std::abort();
  if (image.isNull()) return 0;
  if (image != again) std::abort();
  if (!plausible) std::abort();  // decoded although the header check refused it
  if (static_cast<long long>(image.width()) * image.height() > pelorin::kMaxBitmapPixels)
    std::abort();
  pelorin::DrawSurface surface;
  surface.AssignImage(image);
  if (surface.Width() != image.width() || surface.Height() != image.height()) std::abort();
  (void)surface.Pixel(surface.Width() - 1, surface.Height() - 1);
  return 0;
}
