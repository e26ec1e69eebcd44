#pragma once
// JPEG files decoded with libjpeg to full-size RGB.

#include <QImage>
#include <cstddef>
#include <string>

namespace pelorin {

// Largest picture accepted, in pixels; a larger header is refused before any
// pixel memory is allocated.
inline constexpr long long kMaxJpegPixels = 40'000'000;

// Decodes the file. Throws PlatformError: "JPEG error #%d" with libjpeg's
// message code, a too-large message, a too-many-scans message when the
// scans would cost more than 25 decodes of the largest picture ("JPEG image
// has too many scans for its size: more than N scans of W x H pixels"), or
// cannot open with path and reason.
// Warnings (premature end of data, ...) are counted, not stored; such a
// picture is returned as decoded.
QImage DecodeJpegFile(const std::string& path, int* warningCount = nullptr);

// The same for a JPEG held in memory; maxPixels lowers the size limit (the
// message then names that limit) and with it the work allowed for scans.
QImage DecodeJpegMemory(const unsigned char* data, size_t size, int* warningCount = nullptr,
                        long long maxPixels = kMaxJpegPixels);

}  // namespace pelorin
