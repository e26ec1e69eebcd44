// Any bytes given to the BMP loader end in a picture or in "Bitmap image is
// not valid"; never in a crash, a hang or a picture larger than the limit.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelorin::BitmapHeader header;
  const bool plausible = pelorin::ParseBitmapHeader(data, size, &header);
  try {
    const QImage image = pelorin::DecodeBitmap(data, size);
    if (!plausible) std::abort();  // decoded although the header check refused it
    if (static_cast<long long>(image.width()) * image.height() > pelorin::kMaxBitmapPixels) std::abort();
    pelorin::DrawSurface surface;
    surface.AssignImage(image);
    if (surface.Width() != image.width() || surface.Height() != image.height()) std::abort();
    (void)surface.Pixel(surface.Width() - 1, surface.Height() - 1);
  } catch (const pelorin::PlatformError&) {
  }
  return 0;
}
