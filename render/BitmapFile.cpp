#include "render/BitmapFile.h"

#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <optional>

#include "core/PlatformError.h"
#include "io/FileRead.h"

namespace pelorin {

namespace {

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr size_t kFileHeaderSize = 14;

// Raises the image library's decoding memory limit for one call, so that
// every picture up to kMaxBitmapPixels decodes, and restores it afterwards.
class AllocationLimitScope {
 public:
  explicit AllocationLimitScope(long long bytesNeeded) : saved_(QImageReader::allocationLimit()) {
    const long long mb = bytesNeeded / (1024 * 1024) + 2;
    if (saved_ > 0 && mb > saved_) QImageReader::setAllocationLimit(static_cast<int>(mb));
  }
  ~AllocationLimitScope() { QImageReader::setAllocationLimit(saved_); }
  AllocationLimitScope(const AllocationLimitScope&) = delete;
  AllocationLimitScope& operator=(const AllocationLimitScope&) = delete;

 private:
  int saved_;
};

}  // namespace

bool ParseBitmapHeader(const unsigned char* data, size_t size, BitmapHeader* header) {
  BitmapHeader h;
  if (data == nullptr || size < kFileHeaderSize + 12) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  h.fileSize = U32(data + 2);
  h.pixelOffset = U32(data + 10);
  h.infoSize = U32(data + 14);
  const unsigned char* info = data + kFileHeaderSize;
  int planes = 0;
  if (h.infoSize == 12) {
    h.width = U16(info + 4);
    h.height = U16(info + 6);
    planes = U16(info + 8);
    h.bitsPerPixel = U16(info + 10);
    h.compression = 0;
  } else if (h.infoSize >= 40 && h.infoSize <= 4096) {
    if (size < kFileHeaderSize + 40) return false;
    h.width = static_cast<int32_t>(U32(info + 4));
    h.height = static_cast<int32_t>(U32(info + 8));
    planes = U16(info + 12);
    h.bitsPerPixel = U16(info + 14);
    h.compression = U32(info + 16);
    h.imageSize = U32(info + 20);
  } else {
    return false;
  }
  if (planes != 1) return false;
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return false;
  const long long rows = h.height < 0 ? -static_cast<long long>(h.height) : h.height;
  if (static_cast<long long>(h.width) * rows > kMaxBitmapPixels) return false;

  const int bpp = h.bitsPerPixel;
  switch (h.compression) {
    case 0:
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
      break;
    case 1:
      if (bpp != 8 || h.height < 0) return false;
      break;
    case 2:
      if (bpp != 4 || h.height < 0) return false;
      break;
    case 3:
      if (bpp != 16 && bpp != 32) return false;
      break;
    default:
      return false;
  }

  if (h.pixelOffset < kFileHeaderSize + h.infoSize) return false;
  // Uncompressed rows have a fixed size, padded to 4 bytes; run-length data
  // is as long as the header's image size says.
  long long pixelBytes = 0;
  if (h.compression == 0 || h.compression == 3) {
    const long long stride = (static_cast<long long>(h.width) * bpp + 31) / 32 * 4;
    pixelBytes = stride * rows;
  } else {
    // Run-length data must state its size; a few bytes of it can stand for
    // millions of pixels.
    if (h.imageSize == 0) return false;
    pixelBytes = h.imageSize;
  }
  h.requiredBytes = static_cast<long long>(h.pixelOffset) + pixelBytes;
  const long long actual = static_cast<long long>(size);
  if (actual < h.requiredBytes || actual < static_cast<long long>(h.fileSize)) return false;
  if (header != nullptr) *header = h;
  return true;
}

QImage DecodeBitmap(const unsigned char* data, size_t size) {
  BitmapHeader h;
  if (!ParseBitmapHeader(data, size, &h)) throw PlatformError(kBitmapNotValid);
  const bool fixedRows = h.compression == 0 || h.compression == 3;
  const long long length = fixedRows ? h.requiredBytes : static_cast<long long>(size);
  const long long rows = h.height < 0 ? -static_cast<long long>(h.height) : h.height;
  QImage image;
  {
    AllocationLimitScope limit(static_cast<long long>(h.width) * rows * 4);
    image = QImage::fromData(QByteArrayView(reinterpret_cast<const char*>(data), length), "BMP");
  }
  if (image.isNull() || image.width() != h.width || image.height() != rows) {
    throw PlatformError(kBitmapNotValid);
  }
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) throw PlatformError(kBitmapNotValid);
  return image;
}

QByteArray ReadFileBytes(const std::string& path, long long maxBytes, bool* tooLarge) {
  if (tooLarge != nullptr) *tooLarge = false;
  const std::optional<std::string> bytes =
      ReadWholeFile(path, static_cast<size_t>(std::max<long long>(maxBytes, 0)));
  if (!bytes) {
    if (tooLarge != nullptr) *tooLarge = true;
    return {};
  }
  return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

QImage ReadBitmapFile(const std::string& path) {
  bool tooLarge = false;
  const QByteArray bytes = ReadFileBytes(path, kMaxImageFileBytes, &tooLarge);
  if (tooLarge) throw PlatformError(kBitmapNotValid);
  return DecodeBitmap(reinterpret_cast<const unsigned char*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()));
}

}  // namespace pelorin
