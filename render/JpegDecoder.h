#pragma once
// JPEG files decoded with libjpeg to full-size RGB.

#include <QImage>
#include <cstddef>
#include <string>

#include "core/PlatformError.h"

namespace pelorin {

// Largest picture accepted, in pixels; a larger header is refused before any
// pixel memory is allocated.
inline constexpr long long kMaxJpegPixels = 40'000'000;

// A JPEG whose data ends before its picture does (libjpeg's warning that the
// file ended early, or that a marker came before the scan's data did):
// nothing of it is returned.
class JpegTruncated : public PlatformError {
 public:
  JpegTruncated() : PlatformError("JPEG data is truncated") {}
};

// Decodes the file. Throws PlatformError: "JPEG error #%d" with libjpeg's
// message code, "JPEG file is truncated: <path>" when the data ends before
// the picture does, a too-large message, a too-many-scans message when the
// scans would cost more than 25 decodes of the largest picture ("JPEG image
// has too many scans for its size: more than N scans of W x H pixels"), or
// cannot open with path and reason.
// Other warnings (extraneous bytes before a marker, ...) leave the picture
// whole: they are counted, not stored, and the picture is returned.
QImage DecodeJpegFile(const std::string& path, int* warningCount = nullptr);

// The same for a JPEG held in memory; maxPixels lowers the size limit (the
// message then names that limit) and with it the work allowed for scans.
// Data that ends early throws JpegTruncated.
QImage DecodeJpegMemory(const unsigned char* data, size_t size, int* warningCount = nullptr,
                        long long maxPixels = kMaxJpegPixels);

}  // namespace pelorin
