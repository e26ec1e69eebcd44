#include "render/BitmapFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <string_view>

#include "core/PlatformError.h"
#include "io/FileError.h"
#include "io/FileReplace.h"
#include "render/PictureFile.h"

namespace pelorin {

namespace {

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr QRgb kBlack = 0xFF000000u;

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

// The image library's decode, into an image of the size and format it would
// make itself, filled with `fill` first: it then writes the file's pixels
// into that memory and leaves the rest as filled.
QImage DecodeInto(const unsigned char* data, long long length, const BitmapHeader& h,
                  uint32_t fill) {
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  const int rows = h.height < 0 ? -h.height : h.height;
  QImage image(h.width, rows, reader.imageFormat());
  if (image.isNull()) return image;
  image.fill(fill);
  if (!reader.read(&image)) return QImage();
  return image;
}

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
  uint32_t coloursUsed = 0;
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
    coloursUsed = U32(info + 32);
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
    case kRle8:
      if (bpp != 8 || h.height < 0) return false;
      break;
    case kRle4:
      if (bpp != 4 || h.height < 0) return false;
      break;
    case kBitFields:
      if (bpp != 16 && bpp != 32) return false;
      break;
    default:
      return false;
  }

  if (h.pixelOffset < kFileHeaderSize + h.infoSize) return false;
  // The reader takes the colour masks and the palette from behind the
  // header, and the pixel data from after them even when the offset points
  // inside them: that is where the pixel data starts.
  long long tables = 0;
  if (h.compression == kBitFields && h.infoSize == 40) tables += 12;
  if (bpp <= 8) {
    const uint32_t colours = coloursUsed != 0 ? coloursUsed : (1u << bpp);
    if (colours > 256) return false;
    tables += static_cast<long long>(colours) * (h.infoSize == 12 ? 3 : 4);
  }
  h.pixelStart = std::max<long long>(h.pixelOffset,
                                     static_cast<long long>(kFileHeaderSize + h.infoSize) + tables);

  // Uncompressed rows have a fixed size, padded to 4 bytes; run-length data
  // is as long as the header's image size says.
  long long pixelBytes = 0;
  if (h.compression == 0 || h.compression == kBitFields) {
    const long long stride = (static_cast<long long>(h.width) * bpp + 31) / 32 * 4;
    pixelBytes = stride * rows;
  } else {
    // Run-length data must state its size; a few bytes of it can stand for
    // millions of pixels.
    if (h.imageSize == 0) return false;
    pixelBytes = h.imageSize;
  }
  h.requiredBytes = h.pixelStart + pixelBytes;
  const long long actual = static_cast<long long>(size);
  if (actual < h.requiredBytes || actual < static_cast<long long>(h.fileSize)) return false;
  if (header != nullptr) *header = h;
  return true;
}

QImage DecodeBitmap(const unsigned char* data, size_t size, uint32_t scratchFill) {
  BitmapHeader h;
  if (!ParseBitmapHeader(data, size, &h)) throw PlatformError(kBitmapNotValid);
  const bool runLength = h.compression == kRle8 || h.compression == kRle4;
  const long long length = runLength ? static_cast<long long>(size) : h.requiredBytes;
  const long long rows = h.height < 0 ? -static_cast<long long>(h.height) : h.height;
  QImage image;
  QImage other;
  {
    AllocationLimitScope limit(static_cast<long long>(h.width) * rows * 4);
    image = DecodeInto(data, length, h, scratchFill);
    // Run-length codes can skip pixels (delta, end of line, an early end of
    // the bitmap): decoded a second time into memory filled otherwise, a
    // pixel that differs is one the file does not define. Uncompressed rows
    // define every pixel: the header check makes sure they are all there.
    if (runLength && !image.isNull()) other = DecodeInto(data, length, h, ~scratchFill);
  }
  if (image.isNull() || image.width() != h.width || image.height() != rows) {
    throw PlatformError(kBitmapNotValid);
  }
  // The run-length formats decode to 8-bit palette indexes, compared below.
  if (runLength && (image.depth() != 8 || other.isNull() || other.size() != image.size() ||
                    other.format() != image.format())) {
    throw PlatformError(kBitmapNotValid);
  }
  QImage rgb =
      image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) throw PlatformError(kBitmapNotValid);
  if (runLength) {
    for (int y = 0; y < image.height(); ++y) {
      const uchar* a = image.constScanLine(y);
      const uchar* b = other.constScanLine(y);
      QRgb* out = reinterpret_cast<QRgb*>(rgb.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if (a[x] != b[x]) out[x] = kBlack;
      }
    }
  }
  return rgb;
}

QImage ReadBitmapFile(const std::string& path) {
  const std::string bytes = ReadPictureFile(path, "Bitmap");
  return DecodeBitmap(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void WriteBitmapFile(const std::string& path, const QImage& image) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image)) ThrowFileError("create", path, writer.errorString().toStdString());
  }
  // Replaced as vertices.txt is: a failed write keeps the earlier snapshot
  // whole, a link or device at the name is replaced, never written through.
  ReplaceFile(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace pelorin
