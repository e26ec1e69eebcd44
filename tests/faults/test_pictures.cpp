// Bad pictures dropped as a backdrop: each ends with the error text the box
// shows and the surface as it was, or, for a picture whose warnings leave it
// whole, as that picture; the workspace never changes, and the next
// command works.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>  // FILE, which jpeglib.h uses without including it
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "render/BitmapFile.h"
#include "render/JpegDecoder.h"
#include "render/PictureFile.h"
#include "tests/faults/FaultFixture.h"
#include "tests/support/JpegScans.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

std::string JpegError(int code) { return "JPEG error #" + std::to_string(code); }

// The error a JPEG whose data ends early raises; the path follows it.
const std::string kTruncated = "JPEG file is truncated: ";

std::string Cut(const std::string& bytes, size_t keep) { return bytes.substr(0, keep); }

// A BMP kept as it was found (tests/render/fixtures).
std::string Fixture(const char* name) {
  return ReadBytes(std::string(PELORIN_RENDER_FIXTURES) + "/" + name);
}

// A BMP of 20 x 10 with one header field changed.
std::string BmpWith(size_t at, uint32_t value, bool wide = true) {
  std::string b = BmpBytes(20, 10);
  if (wide) {
    PutU32(b, at, value);
  } else {
    PutU16(b, at, static_cast<uint16_t>(value));
  }
  return b;
}

struct PictureCase {
  const char* fault;
  const char* file;                    // name in in/ (its extension picks the decoder)
  std::function<std::string()> bytes;  // the content (not written for a missing file); empty
                                       // function: a directory of that name
  std::string error;                   // "" : loads; else the error text
  bool prefixOnly = false;    // the error starts with `error` (a libjpeg code that varies by cut)
  int width = 0, height = 0;  // the surface after a load
};

const PictureCase kPictures[] = {
    // ---- JPEG
    {"a sound JPEG loads at its own size (the makers are right)", "sound.jpg",
     [] { return JpegBytes(64, 48); }, "", false, 64, 48},
    {"a JPEG cut inside its header tables", "cut-header.jpg",
     [] { return Cut(JpegBytes(64, 48), 100); }, "JPEG error #", true},
    {"a JPEG of only its start marker", "soi.jpg", [] { return std::string("\xFF\xD8", 2); },
     "JPEG error #", true},
    {"a JPEG cut inside its scan loaded as success, the rest gray filled", "cut-data.jpg",
     [] {
       const std::string j = JpegBytes(256, 256);
       return Cut(j, j.size() * 6 / 10);
     },
     kTruncated},
    {"a progressive JPEG cut after its first scans loaded partly gray", "cut-prog.jpeg",
     [] {
       const std::string j = JpegBytes(256, 256, true);
       return Cut(j, j.size() / 2);
     },
     kTruncated},
    {"the first 700 bytes of a large JPEG loaded as a gray picture", "first-700.jpg",
     [] { return Cut(JpegBytes(1500, 1000), 700); }, kTruncated},
    {"a 4000 x 3000 header over the data of a small picture loaded as a gray picture",
     "declares-big.jpg", [] { return JpegDeclaring(JpegBytes(64, 48), 4000, 3000); }, kTruncated},
    {"stray bytes before a marker are harmless: the picture still loads", "stray.jpg",
     [] {
       std::string j = JpegBytes(64, 48);
       return j.insert(test_support::FindSof(j), "\x12\x34\x56", 3);
     },
     "", false, 64, 48},
    {"a header declaring 65000 x 65000 is refused before any allocation", "huge.jpg",
     [] { return JpegDeclaring(JpegBytes(64, 48), 65000, 65000); },
     "JPEG image too large: 65000 x 65000 pixels (limit 40000000)"},
    {"a header declaring 65535 x 65535, past libjpeg's own limit", "huger.jpg",
     [] { return JpegDeclaring(JpegBytes(64, 48), 65535, 65535); }, JpegError(JERR_IMAGE_TOO_BIG)},
    {"a header declaring width 0", "zero-width.jpg",
     [] { return JpegDeclaring(JpegBytes(64, 48), 0, 48); }, JpegError(JERR_EMPTY_IMAGE)},
    {"random bytes named .jpg", "noise.jpg", [] { return Noise(4096, 7); }, JpegError(JERR_NO_SOI)},
    {"a start marker followed by random bytes", "soi-noise.jpg",
     [] { return std::string("\xFF\xD8", 2) + Noise(4096, 8); }, "JPEG error #", true},
    {"a zero-byte .jpg", "empty.jpg", [] { return std::string(); }, JpegError(JERR_INPUT_EMPTY)},
    {"a directory named .jpg", "folder.jpg", nullptr, "Is a directory"},
    {"a .jpg that does not exist", "missing.jpe", [] { return std::string("-"); },
     "No such file or directory"},
    // ---- BMP
    {"a sound BMP loads at its own size (the makers are right)", "sound.bmp",
     [] { return BmpBytes(20, 10); }, "", false, 20, 10},
    {"random bytes named .bmp", "noise.bmp", [] { return Noise(4096, 9); }, kBitmapNotValid},
    {"BM followed by random bytes", "bm-noise.bmp", [] { return "BM" + Noise(4096, 10); },
     kBitmapNotValid},
    {"a zero-byte .bmp", "empty.bmp", [] { return std::string(); }, kBitmapNotValid},
    {"a BMP of its 54 header bytes only", "header.bmp", [] { return Cut(BmpBytes(20, 10), 54); },
     kBitmapNotValid},
    {"a BMP missing half its rows (the image library would paint them black)", "half.bmp",
     [] { return Cut(BmpBytes(20, 10), 54 + 5 * 60); }, kBitmapNotValid},
    {"a header declaring 1000 rows over 10 rows of data", "rows.bmp",
     [] { return BmpWith(22, 1000); }, kBitmapNotValid},
    {"a header declaring 65000 x 65000", "huge.bmp",
     [] {
       std::string b = BmpWith(18, 65000);
       PutU32(b, 22, 65000);
       return b;
     },
     kBitmapNotValid},
    {"a file-size field far past the end", "size.bmp", [] { return BmpWith(2, 10u << 20); },
     kBitmapNotValid},
    {"pixel data said to start past the end", "offset.bmp", [] { return BmpWith(10, 1u << 20); },
     kBitmapNotValid},
    {"a negative width", "negw.bmp", [] { return BmpWith(18, static_cast<uint32_t>(-20)); },
     kBitmapNotValid},
    {"height 0", "zeroh.bmp", [] { return BmpWith(22, 0); }, kBitmapNotValid},
    {"height -2^31 (no magnitude in 32 bits)", "minh.bmp", [] { return BmpWith(22, 0x80000000u); },
     kBitmapNotValid},
    {"7 bits per pixel", "bpp.bmp", [] { return BmpWith(28, 7, false); }, kBitmapNotValid},
    {"compression 9", "comp.bmp", [] { return BmpWith(30, 9); }, kBitmapNotValid},
    {"an info header size of 1 000 000", "info.bmp", [] { return BmpWith(14, 1000000); },
     kBitmapNotValid},
    {"a directory named .bmp", "folder.bmp", nullptr, "Is a directory"},
    {"a pixel offset inside the palette let a file through that lacks rows after the palette",
     "offset.bmp",
     [] {
       const std::string b = Fixture("offset_inside_palette.bmp");
       return b.substr(0, b.size() - 16);
     },
     kBitmapNotValid},
    {"999 scans of a 6000 x 6000 picture froze the window for 9 s", "scans.jpg",
     [] { return test_support::WithScans(FlatProgressiveJpeg(6000, 6000), 999); },
     "JPEG image has too many scans for its size: more than 27 scans of 6000 x 6000 pixels"},
};

class Pictures : public FaultTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(Pictures, ErrorTextAndSurfaceAsItWas) {
  const PictureCase& c = GetParam();
  std::string path = box.InPath(c.file);
  if (!c.bytes) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  } else if (c.error != "No such file or directory") {
    WriteBytes(path, c.bytes());
  }
  const State before = Now();

  const std::string error = ErrorOf([&] { Drop(path); });

  if (c.error.empty()) {
    EXPECT_EQ(error, "<no error>");
    EXPECT_EQ(program.surface().Width(), c.width);
    EXPECT_EQ(program.surface().Height(), c.height);
  } else if (c.prefixOnly) {
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_GT(error.size(), c.error.size()) << "no code after the prefix";
  } else if (c.error == kTruncated) {
    EXPECT_EQ(error, kTruncated + path);
  } else if (c.error == "Is a directory" || c.error == "No such file or directory") {
    EXPECT_EQ(error, "Cannot open file \"" + path + "\". " + c.error);
  } else {
    EXPECT_EQ(error, c.error);
  }
  if (!c.error.empty()) {
    EXPECT_EQ(Diff(before, Now()), "") << "a refused picture changed something";
  } else {
    // A picture replaces only the surface.
    State after = Now();
    after.image = before.image;
    EXPECT_EQ(Diff(before, after), "");
  }
  EXPECT_TRUE(host.messages.empty());
  ExpectNextCommandRuns();
}

INSTANTIATE_TEST_SUITE_P(BadPicture, Pictures, ::testing::ValuesIn(kPictures), RowName());

// The sound control pictures show their own pixels, so the refusals above are
// the decoders' doing and not the makers'.
TEST_F(FaultTest, SoundPicturesShowTheirPixels) {
  ASSERT_EQ(ErrorOf([&] { Drop(Input("sound.bmp", BmpBytes(20, 10))); }), "<no error>");
  // Bottom-up rows: file row 0 is the picture's last row. Blue x*9, green y*13, red 200.
  EXPECT_EQ(program.surface().Pixel(3, 9), std::optional<TColor>(PackRGB(200, 0, 27)));
  EXPECT_EQ(program.surface().Pixel(19, 0), std::optional<TColor>(PackRGB(200, 9 * 13, 19 * 9)));
}

// A header that declares billions of pixels must be refused on its word, not
// after trying: the load runs where the address space cannot hold such a
// picture, and still ends with the size message rather than a memory failure.
TEST_F(FaultTest, HugeDeclaredPicturesAreRefusedWithoutAllocating) {
  if (test_support::kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
  const std::string jpeg = Input("huge.jpg", JpegDeclaring(JpegBytes(64, 48), 65000, 65000));
  std::string bmp = BmpBytes(20, 10);
  PutU32(bmp, 18, 6000);
  PutU32(bmp, 22, 6000);
  const std::string bmpPath = Input("big.bmp", bmp);
  ChildSetup setup;
  setup.addressSpaceMargin = 1LL << 30;  // 1 GiB over what the process maps now
  RUN_IN_CHILD(setup, [&] {
    const State before = Now();
    EXPECT_EQ(ErrorOf([&] { Drop(jpeg); }),
              "JPEG image too large: 65000 x 65000 pixels (limit 40000000)");
    EXPECT_EQ(ErrorOf([&] { Drop(bmpPath); }), kBitmapNotValid);
    EXPECT_EQ(Diff(before, Now()), "");
    ExpectNextCommandRuns();
  });
}

// Pictures whose data leaves pixels undefined put uninitialised heap memory
// on the surface (and so into the next snapshot): different pixels on every
// run. They must be black, always.
struct UndefinedCase {
  const char* fault;
  const char* fixture;
  int width, height;
};

class UndefinedBitmapPixels : public FaultTest,
                              public ::testing::WithParamInterface<UndefinedCase> {};

TEST_P(UndefinedBitmapPixels, AreBlack) {
  const UndefinedCase& c = GetParam();
  const std::string bytes = Fixture(c.fixture);
  const std::string path = Input("undefined.bmp", bytes);
  // Freed blocks of zero bytes, where the decoder's buffers may come from:
  // palette index 0 is a colour in both files.
  for (int i = 0; i < 64; ++i) {
    std::string dirt(4096 + static_cast<size_t>(i) * 64, '\0');
    volatile char keep = dirt[dirt.size() / 2];
    (void)keep;
  }
  ASSERT_EQ(ErrorOf([&] { Drop(path); }), "<no error>");
  ASSERT_EQ(program.surface().Width(), c.width);
  ASSERT_EQ(program.surface().Height(), c.height);
  EXPECT_EQ(CountColour(program.surface().Image(), 0x000000), c.width * c.height)
      << "pixels the file does not define are not black";
  ExpectNextCommandRuns();
}

// The pixel offset points 16 bytes before the palette's end: the reader got
// 16 bytes too few and left the top two rows to the memory. Every pixel is
// now the one the file gives.
TEST_F(FaultTest, BitmapWithItsPixelOffsetInsideThePaletteShowsItsOwnPixels) {
  const std::string bytes = Fixture("offset_inside_palette.bmp");
  for (int i = 0; i < 64; ++i) {
    std::string dirt(4096 + static_cast<size_t>(i) * 64, '\0');
    volatile char keep = dirt[dirt.size() / 2];
    (void)keep;
  }
  ASSERT_EQ(ErrorOf([&] { Drop(Input("offset.bmp", bytes)); }), "<no error>");
  const auto entry = [&](int i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 54 + 4 * i;
    return PackRGB(p[2], p[1], p[0]);
  };
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(program.surface().Pixel(x, y), std::optional<TColor>(entry(1 + (7 - y) * 8 + x)))
          << x << "," << y;
    }
  }
  ExpectNextCommandRuns();
}

const UndefinedCase kUndefined[] = {
    {"an RLE8 64 x 64 with the data 00 01 showed heap memory, different on every run",
     "rle8_64x64_ends_at_once.bmp", 64, 64},
    {"a 74-byte RLE8 file found by the fuzzer decoded differently into other memory",
     "rle8_fuzz_skips.bmp", 4, 2},
};

INSTANTIATE_TEST_SUITE_P(Bitmap, UndefinedBitmapPixels, ::testing::ValuesIn(kUndefined), RowName());

// A BMP over the file limit said "Bitmap image is not valid" where a JPEG
// says it is too large. (A sparse file: nothing is stored on disk.)
TEST_F(FaultTest, BitmapOverTheFileLimitSaysTooLarge) {
  const std::string path = Input("huge.bmp", BmpBytes(20, 10));
  ASSERT_EQ(::truncate(path.c_str(), kMaxImageFileBytes + 1), 0);
  const State before = Now();
  EXPECT_EQ(ErrorOf([&] { Drop(path); }), "Bitmap file too large (limit 268435456 bytes)");
  EXPECT_EQ(Diff(before, Now()), "");
  ExpectNextCommandRuns();
}

// A picture file of 256 MiB was held twice at peak (read, then copied into
// the decoder's buffer). Read straight into one buffer it loads where the
// address space has room for it once, not twice.
TEST_F(FaultTest, APictureAtTheFileLimitIsHeldOnce) {
  if (test_support::kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
  // A small picture and then junk up to the limit: both decoders stop where
  // the picture ends.
  const std::string jpeg = Input("big.jpg", JpegBytes(64, 48));
  const std::string bmp = Input("big.bmp", BmpBytes(20, 10));
  for (const std::string& path : {jpeg, bmp}) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    const std::string junk(1 << 20, 'j');
    for (long long size = st.st_size; size < kMaxImageFileBytes;) {
      const size_t n =
          static_cast<size_t>(std::min<long long>(junk.size(), kMaxImageFileBytes - size));
      ASSERT_EQ(::write(fd, junk.data(), n), static_cast<ssize_t>(n));
      size += static_cast<long long>(n);
    }
    ::close(fd);
  }
  ChildSetup setup;
  setup.addressSpaceMargin = 384LL << 20;  // room for the file once, not twice
  RUN_IN_CHILD(setup, [&] {
    EXPECT_EQ(ErrorOf([&] { Drop(jpeg); }), "<no error>");
    EXPECT_EQ(program.surface().Width(), 64);
    EXPECT_EQ(ErrorOf([&] { Drop(bmp); }), "<no error>");
    EXPECT_EQ(program.surface().Width(), 20);
  });
}

}  // namespace
}  // namespace pelorin::faults
