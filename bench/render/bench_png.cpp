// Save as PNG of a 6000 x 6000 picture: the image library's writer at its
// default level (what the program used) against EncodePng, alternating in
// one run, with the bytes each writes. Both decode back to the picture.
//
//   build/bench/bench/render/bench_png [--runs N] [--size PIXELS]

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/core/spread.h"
#include "render/PngEncoder.h"

namespace {

// A photograph's mix: smooth gradients under a little noise.
QImage PhotoLike(int size) {
  QImage image(size, size, QImage::Format_RGB32);
  std::mt19937 random(1);
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const int noise = static_cast<int>(random() % 16);
      row[x] = qRgb((x / 24 + noise) & 255, (y / 24 + noise) & 255, ((x + y) / 48 + noise) & 255);
    }
  }
  return image;
}

std::string QtDefault(const QImage& image) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  image.save(&out, "PNG");
  return out.data().toStdString();
}

bool DecodesTo(const std::string& png, const QImage& image) {
  QImage back;
  back.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                    "PNG");
  return back.convertToFormat(QImage::Format_RGB32) == image;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int size = 6000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--size") == 0) size = std::atoi(argv[i + 1]);
  }
  // The image library refuses to read back pictures over its default limit.
  QImageReader::setAllocationLimit(0);
  const QImage image = PhotoLike(size);
  std::vector<double> qt, fast;
  size_t qtBytes = 0, fastBytes = 0;
  bool same = true;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    const std::string a = QtDefault(image);
    qt.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    t.start();
    const std::string b = *pelorin::EncodePng(image);
    fast.push_back(static_cast<double>(t.nsecsElapsed()) / 1e9);
    qtBytes = a.size();
    fastBytes = b.size();
    if (r == 0) same = DecodesTo(a, image) && DecodesTo(b, image);
  }
  const auto q = pelorin::bench::SpreadOf(qt);
  const auto f = pelorin::bench::SpreadOf(fast);
  std::printf("%d x %d, %d runs alternating\n", size, size, runs);
  std::printf("image library, default level: %.2f s (%.2f .. %.2f), %.1f MB\n", q.median, q.lo,
              q.hi, static_cast<double>(qtBytes) / 1e6);
  std::printf("EncodePng, level 1, Sub:      %.2f s (%.2f .. %.2f), %.1f MB\n", f.median, f.lo,
              f.hi, static_cast<double>(fastBytes) / 1e6);
  std::printf("ratio %.1fx faster, %+.1f %% bytes; both decode to the picture: %s\n",
              q.median / f.median,
              100.0 * (static_cast<double>(fastBytes) / static_cast<double>(qtBytes) - 1.0),
              same ? "yes" : "NO");
  return same ? 0 : 1;
}
