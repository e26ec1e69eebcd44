#pragma once
// PNG bytes of a picture, encoded row by row so that a caller can show how
// far it has come and stop it.

#include <QImage>
#include <functional>
#include <optional>
#include <string>

namespace pelorin {

// Called after every band of rows with the rows encoded so far and the
// picture's height; returning false stops the encoding.
using PngProgress = std::function<bool(int rowsDone, int rowsTotal)>;

// The picture as an 8-bit RGB PNG, lossless. The compression is zlib's
// fastest level over the Sub filter: a 6000 x 6000 picture encodes several
// times faster than at the default level, for about a tenth more bytes
// (bench/render/bench_png.cpp). nullopt when progress stopped it. Throws
// PlatformError when the encoder fails (memory, say).
std::optional<std::string> EncodePng(const QImage& image, const PngProgress& progress = {});

}  // namespace pelorin
