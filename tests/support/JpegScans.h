#pragma once
// Progressive JPEG files that ask for many scans: the last scan repeated.
// libjpeg decodes each repeat over the whole picture (with a warning about
// the progression), so a small file can ask for a lot of decoding work.

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace pelorin::test_support {

// The offsets of the start-of-scan markers (FF DA).
template <class Bytes>
std::vector<size_t> ScanStarts(const Bytes& jpeg) {
  std::vector<size_t> starts;
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
        static_cast<unsigned char>(jpeg[i + 1]) == 0xDA) {
      starts.push_back(i);
    }
  }
  return starts;
}

// The file with its last scan repeated until it holds `scans` scans in all.
template <class Bytes>
Bytes WithScans(const Bytes& jpeg, int scans) {
  const std::vector<size_t> starts = ScanStarts(jpeg);
  if (starts.empty() || jpeg.size() < 2) throw std::runtime_error("no scan in the JPEG");
  const size_t last = starts.back(), end = jpeg.size() - 2;  // the end marker FF D9
  const int have = static_cast<int>(starts.size());
  if (scans < have) throw std::runtime_error("the JPEG already holds more scans");
  Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  for (int i = have; i < scans; ++i) {
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(last),
               jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  }
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(end), jpeg.end());
  return out;
}

}  // namespace pelorin::test_support
