#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "render/BitmapFile.h"
#include "render/DrawSurface.h"
#include "render/JpegDecoder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/JpegScans.h"
#include "tests/support/Pictures.h"
#include "tests/support/Printing.h"
#include "tests/support/TempDir.h"

namespace pelorin {
namespace {

using test_support::BmpFile;
using test_support::Bytes;
using test_support::ChildSetup;
using test_support::DirectoryNames;
using test_support::EncodeBmp;
using test_support::EncodeJpeg;
using test_support::ErrorOf;
using test_support::FindScanData;
using test_support::FindSof;
using test_support::GetU16;
using test_support::GetU32;
using test_support::JpegKind;
using test_support::PatternImage;
using test_support::PrintTo;
using test_support::PutU16;
using test_support::PutU32;
using test_support::RandomBytes;
using test_support::ReadBytes;
using test_support::RowName;
using test_support::SavePicture;
using test_support::SetJpegSize;
using test_support::TempDir;
using test_support::WriteBytes;

// Largest difference of any channel between two images of the same size.
int MaxChannelDiff(const QImage& a, const QImage& b) {
  // Stays 0 for an empty image. The loops run over the size of a, so b must be at least as large.
  // Alpha is not compared: (10, 20, 30) against (12, 20, 25) gives 5 whatever the alpha bytes are.
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

// ---- BMP ----------------------------------------------------------------

struct GoodBmp {
  // Label of the case, although these inputs are all expected to load; the tables below use the
  // same field name for their labels.
  const char* fault;
  std::function<Bytes(const QImage&)> make;
};

// Lets Qt encode the picture in the given pixel format and returns the file's bytes. The check is
// an EXPECT because gtest's ASSERT macros need a function returning void. The bytes are read into
// the return value before dir goes out of scope.
Bytes SavedByQt(const QImage& im, QImage::Format format) {
  TempDir dir;
  const std::string path = dir.Path("q.bmp");
  EXPECT_TRUE(SavePicture(path, im.convertToFormat(format), "BMP"));
  return ReadBytes<Bytes>(path);
}

class BitmapVariants : public ::testing::TestWithParam<GoodBmp> {};

// Each variant must give the pattern back without any loss. For the 8-bit palette case this holds
// only while PatternImage(37, 23) converts to at most 256 palette colours exactly; a richer
// pattern would fail here without any error in the reader.
TEST_P(BitmapVariants, LoadAtOwnSizeWithExactColours) {
  const QImage pattern = PatternImage(37, 23);
  TempDir dir;
  const std::string path = dir.Path("in.bmp");
  WriteBytes(path, GetParam().make(pattern));
  DrawSurface s;
  s.AssignImage(ReadBitmapFile(path));
  ASSERT_EQ(s.Width(), 37);
  ASSERT_EQ(s.Height(), 23);
  EXPECT_EQ(s.Image().format(), QImage::Format_RGB32);
  EXPECT_EQ(MaxChannelDiff(s.Image(), pattern), 0);
  // Assigning a picture marks its whole area as dirty, at the new size and not at that of the
  // surface before.
  EXPECT_EQ(s.TakeDirty(), QRect(0, 0, 37, 23));
}

INSTANTIATE_TEST_SUITE_P(
    Bitmap, BitmapVariants,
    ::testing::Values(
        GoodBmp{"bottom_up_24_bit", [](const QImage& im) { return EncodeBmp(im); }},
        GoodBmp{"top_down_24_bit", [](const QImage& im) { return EncodeBmp(im, true); }},
        GoodBmp{"written_by_qt_24_bit",
                [](const QImage& im) { return SavedByQt(im, QImage::Format_RGB32); }},
        GoodBmp{"written_by_qt_from_alpha_image",
                [](const QImage& im) { return SavedByQt(im, QImage::Format_ARGB32); }},
        GoodBmp{"written_by_qt_8_bit_palette",
                [](const QImage& im) { return SavedByQt(im, QImage::Format_Indexed8); }}),
    RowName());

TEST(BitmapFileTest, HeaderFieldsOfAHandMadeFile) {
  // A row of 37 pixels takes 111 bytes, padded to 112, so the file has 54 + 112 * 23 = 2630 bytes.
  // Top-down order is stored as a negative height, and the parser must keep that sign while still
  // counting 23 rows in requiredBytes.
  const Bytes b = EncodeBmp(PatternImage(37, 23), true);
  BitmapHeader h;
  ASSERT_TRUE(ParseBitmapHeader(b.data(), b.size(), &h));
  EXPECT_EQ(h.fileSize, b.size());
  EXPECT_EQ(h.pixelOffset, 54u);
  EXPECT_EQ(h.infoSize, 40u);
  EXPECT_EQ(h.width, 37);
  EXPECT_EQ(h.height, -23);
  EXPECT_EQ(h.bitsPerPixel, 24);
  EXPECT_EQ(h.compression, 0u);
  EXPECT_EQ(h.requiredBytes, static_cast<long long>(b.size()));
}

// Run-length coded, 4 x 2, bottom-up: a run of four of colour 1, end of
// line, a run of two of colour 0 and two of colour 1, end of bitmap.
Bytes Rle8(uint32_t imageSize) {
  return BmpFile({.width = 4,
                  .height = 2,
                  .bitsPerPixel = 8,
                  .compression = 1,
                  .imageSize = imageSize,
                  .coloursUsed = 2,
                  .palette = {0x000000, 0xFF8040}},  // B 0x40, G 0x80, R 0xFF
                 {4, 1, 0, 0, 2, 0, 2, 1, 0, 1});
}

TEST(BitmapFileTest, RunLengthCodedFileDecodes) {
  const Bytes b = Rle8(10);
  const QImage im = DecodeBitmap(b.data(), b.size());
  ASSERT_EQ(im.width(), 4);
  ASSERT_EQ(im.height(), 2);
  const QRgb one = qRgb(0xFF, 0x80, 0x40), zero = qRgb(0, 0, 0);
  EXPECT_EQ(im.pixel(0, 1), one) << "the first row of the file is the bottom row";
  EXPECT_EQ(im.pixel(3, 1), one);
  EXPECT_EQ(im.pixel(0, 0), zero);
  EXPECT_EQ(im.pixel(3, 0), one);
}

// ---- pixels a BMP does not define --------------------------------------

std::string Fixture(const char* name) { return std::string(PELORIN_RENDER_FIXTURES) + "/" + name; }

// Leaves freed blocks of the given byte on the heap, where a decoder's
// buffers may come from: memory a file does not define then shows.
void DirtyTheHeap(char byte) {
  // The sizes run from 4096 to 8128 bytes in steps of 64, so that requests of various sizes can
  // land on a dirtied block. Each block is freed at the end of its turn. This only raises the
  // chance of a hit; the fill argument of DecodeBitmap is what makes the check certain.
  for (int i = 0; i < 64; ++i) {
    std::vector<char> block(4096 + static_cast<size_t>(i) * 64, byte);
    // Reading through a volatile gives the fill a visible use, which leaves the optimiser less
    // room to drop the block altogether.
    volatile char touched = block.back();
    (void)touched;
  }
}

// Entry index of the run-length pictures' palette, 0xRRGGBB: none is black.
uint32_t PaletteEntry(uint32_t index) { return 0xC80000u | ((index * 13 + 80) & 0xFF) << 8 | 1; }

// A run-length coded BMP with a palette in which no colour is black, so
// that any pixel left to the memory would show.
Bytes RunLength(int w, int h, int bpp, std::initializer_list<unsigned char> codes) {
  std::vector<uint32_t> palette(static_cast<size_t>(1) << bpp);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = PaletteEntry(static_cast<uint32_t>(i));
  return BmpFile({.width = w,
                  .height = h,
                  .bitsPerPixel = bpp,
                  .compression = bpp == 8 ? 1u : 2u,
                  .imageSize = static_cast<uint32_t>(codes.size()),
                  .palette = palette},
                 Bytes(codes));
}

// The opaque pixel that a palette index decodes to. For index 1 the green byte is 13 + 80 = 93 =
// 0x5D, so the result is 0xFFC85D01. Red is 0xC8 and blue 1 for every index.
QRgb Colour(int index) { return 0xFF000000u | PaletteEntry(static_cast<uint32_t>(index)); }
// Skipped pixels must come out as opaque black, which no entry of PaletteEntry can produce.
constexpr QRgb kBlackPixel = 0xFF000000u;

struct UndefinedCase {
  const char* fault;
  std::function<Bytes()> bytes;
  // The picture, row by row from the top ('.' black, '0'-'9' that colour);
  // empty: black all over.
  std::vector<std::string> rows;
};

const UndefinedCase kUndefined[] = {
    {"an RLE8 64 x 64 whose data is 00 01 (end of bitmap at once) showed heap memory",
     [] { return ReadBytes<Bytes>(Fixture("rle8_64x64_ends_at_once.bmp")); },
     {}},
    {"end-of-line and delta codes skipped pixels that kept heap memory",
     // Bottom row: two of colour 1, end of line. Top row: one of colour 1,
     // a delta of one pixel, one of colour 2, end of bitmap.
     [] {
       return RunLength(4, 2, 8, {2, 1, 0, 0, 1, 1, 0, 2, 1, 0, 1, 2, 0, 1});
     },
     {"1.2.", "11.."}},
    {"a delta that moves up a row skipped the rest of the row below",
     [] {
       return RunLength(3, 3, 8, {1, 3, 0, 2, 0, 1, 1, 4, 0, 1});
     },
     {"...", ".4.", "3.."}},
    {"an RLE4 line that ends early",
     [] {
       return RunLength(4, 1, 4, {2, 0x12, 0, 1});
     },
     {"12.."}},
    {"a 74-byte file found by the fuzzer: runs and an absolute block that ends early",
     [] { return ReadBytes<Bytes>(Fixture("rle8_fuzz_skips.bmp")); },
     {}},
};

class UndefinedPixels : public ::testing::TestWithParam<UndefinedCase> {};

TEST_P(UndefinedPixels, AreBlackWhateverTheMemoryHeld) {
  const UndefinedCase& c = GetParam();
  const Bytes b = c.bytes();
  DirtyTheHeap(0x00);  // index 0 is a colour in every file here
  const QImage image = DecodeBitmap(b.data(), b.size());
  for (const uint32_t fill : {0x00000000u, 0xFFFFFFFFu, 0x5A5A5A5Au}) {
    EXPECT_EQ(DecodeBitmap(b.data(), b.size(), fill), image)
        << "the picture depends on the memory (fill " << fill << ")";
  }
  if (c.rows.empty()) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        ASSERT_EQ(image.pixel(x, y), kBlackPixel) << x << "," << y;
    return;
  }
  ASSERT_EQ(image.height(), static_cast<int>(c.rows.size()));
  for (int y = 0; y < image.height(); ++y) {
    ASSERT_EQ(image.width(), static_cast<int>(c.rows[y].size()));
    for (int x = 0; x < image.width(); ++x) {
      const char want = c.rows[y][x];
      EXPECT_EQ(image.pixel(x, y), want == '.' ? kBlackPixel : Colour(want - '0')) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bitmap, UndefinedPixels, ::testing::ValuesIn(kUndefined), RowName());

// The reader takes the pixel data from after the palette even when the
// offset points inside it. The size check counted from the offset, so the
// reader got 16 bytes too few here and left the top two rows to the memory;
// counting from where the reader starts, the whole file decodes, and a file
// that lacks those bytes is refused.
TEST(BitmapFileTest, PixelOffsetInsideThePaletteCountsFromThePalettesEnd) {
  DirtyTheHeap(0x00);
  const Bytes b = ReadBytes<Bytes>(Fixture("offset_inside_palette.bmp"));
  BitmapHeader h;
  ASSERT_TRUE(ParseBitmapHeader(b.data(), b.size(), &h));
  EXPECT_EQ(h.pixelOffset, 54u + 1024 - 16);
  EXPECT_EQ(h.pixelStart, 54 + 1024);
  EXPECT_EQ(h.requiredBytes, static_cast<long long>(b.size()));
  const QImage im = DecodeBitmap(b.data(), b.size());
  // Bottom-up rows of the pixel bytes 1 .. 64, each naming a palette entry.
  const auto entry = [&](int i) { return 0xFF000000u | GetU32(b, 54 + 4 * i); };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(im.pixel(x, y), entry(1 + (7 - y) * 8 + x)) << x << "," << y;

  const Bytes cut(b.begin(), b.end() - 16);
  EXPECT_FALSE(ParseBitmapHeader(cut.data(), cut.size(), &h));
  EXPECT_EQ(ErrorOf([&] { DecodeBitmap(cut.data(), cut.size()); }), "Bitmap image is not valid");
}

struct BadBmp {
  const char* fault;
  std::function<Bytes()> make;
};

// Starting point for the damaged files: 40 x 30 at 24 bits, so a row is 120 bytes and needs no
// padding.
Bytes Good() { return EncodeBmp(PatternImage(40, 30)); }
// Overwrites one header field of the good file. The 16-bit form is needed for narrow fields:
// planes at 26 and bits per pixel at 28 are neighbours, and a 32-bit write of 2 at 26 would also
// set the depth to 0, so the file could be refused for the wrong reason.
Bytes Patched(size_t at, uint32_t value, bool u16 = false) {
  Bytes b = Good();
  if (u16) {
    PutU16(b, at, value);
  } else {
    PutU32(b, at, value);
  }
  return b;
}
// Keeps the first bytes of the good file. The header is untouched, so its size field and
// dimensions still describe all 3654 bytes.
Bytes Cut(size_t keep) {
  Bytes b = Good();
  b.resize(keep);
  return b;
}

class BadBitmaps : public ::testing::TestWithParam<BadBmp> {};

TEST_P(BadBitmaps, RefusedAndSurfaceUnchanged) {
  TempDir dir;
  const std::string path = dir.Path("bad.bmp");
  WriteBytes(path, GetParam().make());
  DrawSurface s;
  // The red square marks the surface, so that a cleared or replaced picture differs from the one
  // before.
  s.SetBrushColor(clRed);
  s.FillRect(0, 0, 50, 50);
  // QImage shares its pixels between plain copies. copy() makes separate ones, so a change made in
  // place on the surface cannot show up in before as well.
  const QImage before = s.Image().copy();
  // The reader runs as the argument of AssignImage, so when it throws, AssignImage is never
  // entered and the surface has no chance to change.
  EXPECT_EQ(ErrorOf([&] { s.AssignImage(ReadBitmapFile(path)); }), "Bitmap image is not valid");
  EXPECT_EQ(s.Image(), before);
  // A new surface is 500 pixels wide; it must not have taken the width of the refused file.
  EXPECT_EQ(s.Width(), 500);
}

// Full length of the file from Good: 54 header bytes and 30 rows of 120 bytes, 3654 in all. The
// boundary cases are taken one byte either side of it.
const size_t kGoodSize = 54 + 120 * 30;

INSTANTIATE_TEST_SUITE_P(
    Bitmap, BadBitmaps,
    ::testing::Values(
        BadBmp{"zero_byte_file", [] { return Bytes{}; }},
        BadBmp{"random_bytes", [] { return RandomBytes(4096, 1); }},
        BadBmp{"random_bytes_after_magic",
               [] {
                 Bytes b = RandomBytes(4096, 2);
                 b[0] = 'B';
                 b[1] = 'M';
                 return b;
               }},
        BadBmp{"header_only", [] { return Cut(54); }},
        BadBmp{"pixel_rows_cut_in_half", [] { return Cut(54 + 120 * 15); }},
        BadBmp{"last_byte_missing", [] { return Cut(kGoodSize - 1); }},
        BadBmp{"file_size_field_larger_than_file", [] { return Patched(2, kGoodSize + 1); }},
        BadBmp{"pixel_offset_beyond_end", [] { return Patched(10, kGoodSize + 10); }},
        BadBmp{"pixel_offset_inside_header", [] { return Patched(10, 20); }},
        BadBmp{"width_lies_larger", [] { return Patched(18, 160); }},
        BadBmp{"height_lies_larger", [] { return Patched(22, 31); }},
        BadBmp{"top_down_height_lies_larger",
               [] { return Patched(22, static_cast<uint32_t>(-31)); }},
        BadBmp{"dimensions_beyond_pixel_limit",
               [] {
                 Bytes b = Patched(18, 100000);
                 PutU32(b, 22, 100000);
                 return b;
               }},
        BadBmp{"width_zero", [] { return Patched(18, 0); }},
        BadBmp{"width_negative", [] { return Patched(18, static_cast<uint32_t>(-40)); }},
        BadBmp{"height_zero", [] { return Patched(22, 0); }},
        BadBmp{"bad_magic", [] { return Patched(0, 'B' | ('A' << 8), true); }},
        BadBmp{"unknown_bits_per_pixel", [] { return Patched(28, 7, true); }},
        BadBmp{"two_planes", [] { return Patched(26, 2, true); }},
        BadBmp{"jpeg_compression", [] { return Patched(30, 4); }},
        BadBmp{"info_header_size_unknown", [] { return Patched(14, 20); }},
        BadBmp{"run_length_data_without_size", [] { return Rle8(0); }},
        BadBmp{"run_length_size_beyond_end", [] { return Rle8(11); }}),
    RowName());

// The image library on its own accepts a file cut inside the pixel rows and
// paints the missing rows black; the header check is what refuses it.
TEST(BitmapFileTest, TruncatedFileIsAcceptedByQtButRefusedHere) {
  const Bytes cut = Cut(54 + 120 * 15);
  QImage viaQt;
  ASSERT_TRUE(viaQt.loadFromData(cut.data(), static_cast<int>(cut.size()), "BMP"));
  EXPECT_EQ(viaQt.height(), 30);
  EXPECT_EQ(ErrorOf([&] { DecodeBitmap(cut.data(), cut.size()); }), "Bitmap image is not valid");
}

// 40 000 000 pixels are accepted (the image library's own default memory
// limit would refuse that many), one row more is not.
TEST(BitmapFileTest, PixelLimitBoundary) {
  auto oneBit = [](int w, int h) {
    const size_t stride = static_cast<size_t>((w + 31) / 32 * 4);
    return BmpFile({.width = w,
                    .height = h,
                    .bitsPerPixel = 1,
                    .coloursUsed = 2,
                    .palette = {0x000000, 0xFFFFFF}},  // black, white
                   Bytes(stride * h, 0));
  };
  const Bytes atLimit = oneBit(8000, 5000);
  const QImage im = DecodeBitmap(atLimit.data(), atLimit.size());
  EXPECT_EQ(im.width(), 8000);
  EXPECT_EQ(im.height(), 5000);
  EXPECT_EQ(im.pixel(7999, 4999), 0xFF000000u);
  const Bytes over = oneBit(8000, 5001);
  EXPECT_EQ(ErrorOf([&] { DecodeBitmap(over.data(), over.size()); }), "Bitmap image is not valid");
}

struct OpenFailure {
  const char* fault;
  std::string path;
  const char* reason;
};

// Builds one path for each way an open can fail, shared by the BMP and JPEG tests. The directory
// must be fresh for a given extension, since mkfifo fails if the pipe already exists. The paths
// are copied into the rows, but they are of use only while the caller's dir exists.
std::vector<OpenFailure> OpenFailures(const TempDir& dir, const std::string& ext) {
  std::filesystem::create_directory(dir.Path("dir" + ext));
  WriteBytes(dir.Path("plain"), Bytes{'x'});
  // A pipe with no writer would block an ordinary open for ever.
  EXPECT_EQ(::mkfifo(dir.Path("pipe" + ext).c_str(), 0600), 0);
  return {{"missing_file", dir.Path("none" + ext), "No such file or directory"},
          {"a_directory", dir.Path("dir" + ext), "Is a directory"},
          {"below_a_regular_file", dir.Path("plain/x" + ext), "Not a directory"},
          {"a_named_pipe", dir.Path("pipe" + ext), "Not a regular file"}};
}

TEST(BitmapFileTest, UnopenableFileNamesPathAndReason) {
  TempDir dir;
  for (const OpenFailure& f : OpenFailures(dir, ".bmp")) {
    SCOPED_TRACE(f.fault);
    DrawSurface s;
    EXPECT_EQ(ErrorOf([&] { s.AssignImage(ReadBitmapFile(f.path)); }),
              "Cannot open file \"" + f.path + "\". " + f.reason);
    EXPECT_EQ(s.Width(), 500);
  }
}

TEST(BitmapFileTest, WritesAStandard24BitBmpThatReadsBackIdentically) {
  TempDir dir;
  DrawSurface s;
  s.AssignImage(PatternImage(37, 23));  // odd width: rows need padding
  s.SetPen(clPurple, 1);
  s.MoveTo(0, 0);
  s.LineTo(36, 22);
  const std::string path = dir.Path("snap.bmp");
  // The file is checked in three independent ways from here on: byte by byte, through Qt's own
  // loader, and through ReadBitmapFile. A mistake that the writer and reader had in common would
  // pass the last check alone.
  WriteBitmapFile(path, s.Image());

  const Bytes b = ReadBytes<Bytes>(path);
  ASSERT_EQ(b.size(), 54u + 112u * 23u);  // 37 * 3 = 111 bytes per row, padded to 112
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(GetU32(b, 2), b.size());
  EXPECT_EQ(GetU32(b, 10), 54u);
  EXPECT_EQ(GetU32(b, 14), 40u);
  EXPECT_EQ(static_cast<int32_t>(GetU32(b, 18)), 37);
  EXPECT_EQ(static_cast<int32_t>(GetU32(b, 22)), 23) << "bottom-up rows";
  EXPECT_EQ(GetU16(b, 26), 1u);
  EXPECT_EQ(GetU16(b, 28), 24u);
  EXPECT_EQ(GetU32(b, 30), 0u) << "uncompressed";
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      // Row 22 comes first in the file, and a pixel is stored as blue, green, red. Pixel (0, 22)
      // is therefore at 54 and pixel (0, 0) at 54 + 22 * 112 = 2518. The stride is the padded 112;
      // using 111 would shift each further row by one byte.
      const size_t at = 54 + static_cast<size_t>(22 - y) * 112 + x * 3;
      const TColor c = *s.Pixel(x, y);
      ASSERT_EQ(b[at], BlueOf(c)) << x << "," << y;
      ASSERT_EQ(b[at + 1], GreenOf(c));
      ASSERT_EQ(b[at + 2], RedOf(c));
    }
  }
  const QImage viaQt(QString::fromStdString(path));
  ASSERT_FALSE(viaQt.isNull());
  // Qt may choose another pixel format on loading, and images of different formats are not a fair
  // match, so both sides are compared as RGB32.
  EXPECT_EQ(viaQt.convertToFormat(QImage::Format_RGB32), s.Image());

  DrawSurface loaded;
  loaded.AssignImage(ReadBitmapFile(path));
  EXPECT_EQ(loaded.Width(), 37);
  EXPECT_EQ(loaded.Height(), 23);
  EXPECT_EQ(loaded.Image(), s.Image());
}

// A snapshot is written beside its name and renamed over it: a write that
// fails half way (here: past a file-size limit, which holds for root too)
// says that writing failed, keeps the earlier file whole and leaves nothing
// behind.
TEST(BitmapFileTest, AFailedWriteKeepsTheEarlierFileWhole) {
  TempDir dir;
  const std::string path = dir.Path("snap.bmp");
  DrawSurface first;
  first.SetBrushColor(clRed);
  first.FillRect(0, 0, 10, 10);
  WriteBitmapFile(path, first.Image());
  const Bytes earlier = ReadBytes<Bytes>(path);
  ASSERT_EQ(earlier.size(), 54u + 1500u * 500u);

  ChildSetup setup;
  setup.fileSizeLimit = 64 * 1024;
  RUN_IN_CHILD(setup, [&] {
    const DrawSurface other;
    EXPECT_EQ(ErrorOf([&] { WriteBitmapFile(path, other.Image()); }),
              "Cannot write file \"" + path + "\". File too large");
    EXPECT_TRUE(ReadBytes<Bytes>(path) == earlier) << "the earlier file changed";
  });
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"snap.bmp"})
      << "no temporary file left";

  DrawSurface second;
  WriteBitmapFile(path, second.Image());  // replaces it when the write succeeds
  DrawSurface back;
  back.AssignImage(ReadBitmapFile(path));
  EXPECT_EQ(back.Image(), second.Image());
  EXPECT_EQ(DirectoryNames(dir.Root()), std::vector<std::string>{"snap.bmp"});
}

// A link at the name is replaced by the snapshot; its target is never
// opened for writing (it used to be overwritten through the link).
TEST(BitmapFileTest, AWriteReplacesALinkedNameAndLeavesItsTarget) {
  TempDir dir;
  const std::string target = dir.Path("target.txt"), link = dir.Path("link.bmp");
  WriteBytes(target, Bytes{'x'});
  std::filesystem::create_symlink(target, link);
  DrawSurface s;
  WriteBitmapFile(link, s.Image());
  // is_symlink looks at the name itself and does not follow it, so this tells a replaced link from
  // one that was written through.
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes<Bytes>(link).size(), 54u + 1500u * 500u);
  EXPECT_EQ(ReadBytes<Bytes>(target), Bytes{'x'});
}

TEST(BitmapFileTest, AFailedWriteNamesTheFileAndTheSystemsReason) {
  TempDir dir;
  WriteBytes(dir.Path("plain"), Bytes{'x'});
  std::filesystem::create_directory(dir.Path("taken.bmp"));
  struct Row {
    const char* fault;
    std::string path;
    const char* reason;
  };
  std::vector<Row> rows = {
      {"directory_missing", dir.Path("missing/snap.bmp"), "No such file or directory"},
      {"name_taken_by_a_directory", dir.Path("taken.bmp"), "Is a directory"},
      {"directory_is_a_regular_file", dir.Path("plain/snap.bmp"), "Not a directory"},
  };
  DrawSurface s;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fault);
    // These failures say "Cannot create", as the destination cannot be made at all, while the
    // write that ran into the size limit above says "Cannot write". The path in the message is the
    // one the caller gave, not that of a temporary file.
    EXPECT_EQ(ErrorOf([&] { WriteBitmapFile(r.path, s.Image()); }),
              "Cannot create file \"" + r.path + "\". " + r.reason);
  }
}

// ---- JPEG ---------------------------------------------------------------

struct JpegVariant {
  const char* fault;
  JpegKind kind;
  // JPEG is lossy, so exact equality as in the BMP tests is not possible; a difference equal to
  // the tolerance still passes.
  int tolerance;  // largest channel difference allowed
};

class JpegVariants : public ::testing::TestWithParam<JpegVariant> {};

TEST_P(JpegVariants, DecodeAtOwnSizeWithCloseColours) {
  const JpegVariant& v = GetParam();
  // Neither 61 nor 45 is a multiple of 8, so the last blocks are only partly used and a decoder
  // that mishandles the edges shows up.
  const QImage pattern = PatternImage(61, 45);
  TempDir dir;
  const std::string path = dir.Path("in.jpg");
  WriteBytes(path, EncodeJpeg(pattern, {.quality = 95, .kind = v.kind}));
  // Starts at -1 so that the 0 expected below proves that the decoder set the count.
  int warnings = -1;
  const QImage im = DecodeJpegFile(path, &warnings);
  ASSERT_EQ(im.width(), 61);
  ASSERT_EQ(im.height(), 45);
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(im.format(), QImage::Format_RGB32);
  QImage expected = pattern;
  if (v.kind == JpegKind::Gray) {
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 61; ++x) {
        // A gray file keeps no colour, so the pattern is reduced in the same way before comparing.
        // qGray weighs red, green and blue as 11, 16 and 5 parts of 32: pure red gives 255 * 11 /
        // 32 = 87.
        const int g = qGray(pattern.pixel(x, y));
        expected.setPixel(x, y, qRgb(g, g, g));
      }
  }
  EXPECT_LE(MaxChannelDiff(im, expected), v.tolerance);
  // MaxChannelDiff leaves alpha out, so opacity needs a check of its own.
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 61; ++x) ASSERT_EQ(qAlpha(im.pixel(x, y)), 255);

  DrawSurface s;
  s.AssignImage(im);
  EXPECT_EQ(s.Width(), 61);
  EXPECT_EQ(s.Height(), 45);
  EXPECT_EQ(*s.Pixel(30, 20), FromQRgb(im.pixel(30, 20)));
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegVariants,
                         ::testing::Values(JpegVariant{"rgb", JpegKind::Rgb, 8},
                                           JpegVariant{"progressive", JpegKind::Progressive, 8},
                                           JpegVariant{"gray", JpegKind::Gray, 4},
                                           JpegVariant{"adobe_cmyk", JpegKind::AdobeCmyk, 8}),
                         RowName());

Bytes SmallJpeg() { return EncodeJpeg(PatternImage(64, 48)); }

struct BadJpeg {
  const char* fault;
  std::function<Bytes()> make;
  int code;      // libjpeg's message code
  int expected;  // the same, from jerror.h
};

class BadJpegs : public ::testing::TestWithParam<BadJpeg> {};

TEST_P(BadJpegs, GiveLibjpegsCodeAndLeaveSurfaceUnchanged) {
  const BadJpeg& c = GetParam();
  EXPECT_EQ(c.code, c.expected) << "the code named in jerror.h";
  TempDir dir;
  const std::string path = dir.Path("bad.jpg");
  WriteBytes(path, c.make());
  DrawSurface s;
  s.SetBrushColor(clRed);
  s.FillRect(0, 0, 50, 50);
  const QImage before = s.Image().copy();
  EXPECT_EQ(ErrorOf([&] { s.AssignImage(DecodeJpegFile(path)); }),
            "JPEG error #" + std::to_string(c.code));
  EXPECT_EQ(s.Image(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, BadJpegs,
    ::testing::Values(BadJpeg{"random_bytes_no_soi", [] { return RandomBytes(4096, 3); }, 53,
                              JERR_NO_SOI},
                      BadJpeg{"empty_file", [] { return Bytes{}; }, 42, JERR_INPUT_EMPTY},
                      BadJpeg{"soi_only",
                              [] {
                                return Bytes{0xFF, 0xD8};
                              },
                              51, JERR_NO_IMAGE},
                      BadJpeg{"cut_after_frame_header",
                              [] {
                                Bytes b = SmallJpeg();
                                b.resize(FindSof(b) + 19);  // SOF of 3 components is 19 bytes
                                return b;
                              },
                              59, JERR_SOF_NO_SOS},
                      BadJpeg{"width_zero",
                              [] {
                                Bytes b = SmallJpeg();
                                SetJpegSize(b, 0, 48);
                                return b;
                              },
                              32, JERR_EMPTY_IMAGE},
                      BadJpeg{"beyond_libjpeg_dimension_limit",
                              [] {
                                Bytes b = SmallJpeg();
                                SetJpegSize(b, 65535, 65535);
                                return b;
                              },
                              41, JERR_IMAGE_TOO_BIG},
                      BadJpeg{"unknown_marker_after_soi",
                              [] { return Bytes{0xFF, 0xD8, 0xFF, 0x02, 0x00, 0x04, 0x00, 0x00}; },
                              68, JERR_UNKNOWN_MARKER}),
    RowName());

// Data that ends before the picture does is refused, baseline or
// progressive, however much of it is there: libjpeg would fill the rest gray.
struct TruncatedCase {
  const char* fault;
  JpegKind kind;
  double kept;  // the share of the scan data kept
};

const TruncatedCase kTruncatedJpegs[] = {
    {"a baseline file cut halfway through its scan decoded as a picture", JpegKind::Rgb, 0.5},
    {"a baseline file cut right after its scan header decoded all gray", JpegKind::Rgb, 0.0},
    {"a progressive file cut after its first scans decoded partly gray", JpegKind::Progressive,
     0.5},
    {"a progressive file missing only its last bytes decoded as a picture", JpegKind::Progressive,
     0.97},
};

class TruncatedJpeg : public ::testing::TestWithParam<TruncatedCase> {};

TEST_P(TruncatedJpeg, IsRefused) {
  const TruncatedCase& c = GetParam();
  Bytes b = EncodeJpeg(PatternImage(256, 192), test_support::JpegOptions{.kind = c.kind});
  const size_t data = FindScanData(b);
  ASSERT_GT(data, 0u);
  b.resize(data + static_cast<size_t>(static_cast<double>(b.size() - data) * c.kept));
  int warnings = 0;
  EXPECT_THROW(DecodeJpegMemory(b.data(), b.size(), &warnings), JpegTruncated);
  EXPECT_GE(warnings, 1);
}

INSTANTIATE_TEST_SUITE_P(JpegDecoderTest, TruncatedJpeg, ::testing::ValuesIn(kTruncatedJpegs),
                         RowName());

// A header that promises more rows than the data holds: the data segment
// ends at the end marker, long before the picture does.
TEST(JpegDecoderTest, DataEndingAtAMarkerIsTruncated) {
  Bytes b = SmallJpeg();
  SetJpegSize(b, 4000, 3000);
  EXPECT_THROW(DecodeJpegMemory(b.data(), b.size()), JpegTruncated);
}

TEST(JpegDecoderTest, TruncatedFileNamesItsPath) {
  const TempDir dir;
  const std::string path = dir.Path("cut.jpg");
  const Bytes b = EncodeJpeg(PatternImage(256, 192));
  WriteBytes(path, std::string(b.begin(), b.begin() + static_cast<long>(b.size() / 2)));
  EXPECT_EQ(ErrorOf([&] { DecodeJpegFile(path); }), "JPEG file is truncated: " + path);
}

// Stray bytes before a marker are warned about once each; the picture is
// whole and decodes as the same file without them.
TEST(JpegDecoderTest, StrayBytesBeforeMarkersAreOnlyCounted) {
  const Bytes clean = EncodeJpeg(PatternImage(64, 48));
  Bytes b = clean;
  const Bytes junk{0x12, 0x34, 0x56};
  // The scan header of three components is 14 bytes before its data.
  b.insert(b.begin() + static_cast<long>(FindScanData(b)) - 14, junk.begin(), junk.end());
  b.insert(b.begin() + static_cast<long>(FindSof(b)), junk.begin(), junk.end());
  int warnings = 0;
  const QImage im = DecodeJpegMemory(b.data(), b.size(), &warnings);
  EXPECT_EQ(warnings, 2);
  EXPECT_EQ(im, DecodeJpegMemory(clean.data(), clean.size()));
}

TEST(JpegDecoderTest, HeaderBeyondPixelLimitIsRefusedBeforeDecoding) {
  Bytes b = SmallJpeg();
  // 65000 stays below libjpeg's own limit for a side, so the decoder's check is the one that
  // answers. The product, 4 225 000 000, is too large for a signed 32-bit integer.
  SetJpegSize(b, 65000, 65000);
  EXPECT_EQ(ErrorOf([&] { DecodeJpegMemory(b.data(), b.size()); }),
            "JPEG image too large: 65000 x 65000 pixels (limit 40000000)");
  // One row beyond the limit: 8000 * 5001 = 40 008 000.
  SetJpegSize(b, 8000, 5001);
  EXPECT_EQ(ErrorOf([&] { DecodeJpegMemory(b.data(), b.size()); }),
            "JPEG image too large: 8000 x 5001 pixels (limit 40000000)");
}

TEST(JpegDecoderTest, PixelLimitIsInclusive) {
  const Bytes b = EncodeJpeg(PatternImage(100, 100));
  // The last argument replaces the default limit. 100 x 100 is exactly 10 000, which passes, while
  // 9999 refuses the same bytes.
  EXPECT_EQ(DecodeJpegMemory(b.data(), b.size(), nullptr, 10000).width(), 100);
  EXPECT_EQ(ErrorOf([&] { DecodeJpegMemory(b.data(), b.size(), nullptr, 9999); }),
            "JPEG image too large: 100 x 100 pixels (limit 9999)");
}

// Every scan is decoded over the whole picture: a small file of many scans
// asks for the work of many pictures. Up to 25 decodes of the largest
// picture allowed are accepted (real pictures have 10 to 20 scans), one
// scan more is refused; here at a limit of 4 000 000 pixels (the program's
// is 40 000 000), so a 2000 x 2000 picture may have 24 scans.
struct ScanCase {
  const char* fault;
  int width, height, scans;
  const char* error;  // "" : decodes
};

// The work allowed is 25 * 4 000 000 = 100 000 000. By pixels alone a 64 x 48 picture (3072
// pixels) could have 32552 scans and the 20000 would pass; the charge for each scan brings that
// down to 1457. The same charge is why 2000 x 2000 stops at 24 scans and not at 25.
const ScanCase kScans[] = {
    {"a full-size picture with 24 scans decodes", 2000, 2000, 24, ""},
    {"one scan more than the work allows", 2000, 2000, 25,
     "JPEG image has too many scans for its size: more than 24 scans of 2000 x 2000 pixels"},
    {"999 scans of a large picture kept the decoder busy for seconds", 2000, 2000, 999,
     "JPEG image has too many scans for its size: more than 24 scans of 2000 x 2000 pixels"},
    {"a tiny picture may have many scans", 64, 48, 1200, ""},
    {"but not tens of thousands: each scan costs something of its own", 64, 48, 20000,
     "JPEG image has too many scans for its size: more than 1457 scans of 64 x 48 pixels"},
};

class JpegScans : public ::testing::TestWithParam<ScanCase> {};

TEST_P(JpegScans, WorkIsBoundedByScansTimesPixels) {
  const ScanCase& c = GetParam();
  QImage flat(c.width, c.height, QImage::Format_RGB32);
  flat.fill(qRgb(120, 130, 140));
  const Bytes b = test_support::WithScans(
      EncodeJpeg(flat, {.quality = 90, .kind = JpegKind::Progressive}), c.scans);
  const std::string error = ErrorOf([&] {
    const QImage im = DecodeJpegMemory(b.data(), b.size(), nullptr, 4'000'000);
    EXPECT_EQ(im.size(), flat.size());
    EXPECT_EQ(im.pixel(c.width / 2, c.height / 2), flat.pixel(0, 0));
  });
  EXPECT_EQ(error, *c.error == '\0' ? "<no error>" : c.error);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegScans, ::testing::ValuesIn(kScans), RowName());

TEST(JpegDecoderTest, UnopenableFileNamesPathAndReason) {
  TempDir dir;
  for (const OpenFailure& f : OpenFailures(dir, ".jpg")) {
    SCOPED_TRACE(f.fault);
    EXPECT_EQ(ErrorOf([&] { DecodeJpegFile(f.path); }),
              "Cannot open file \"" + f.path + "\". " + f.reason);
  }
}

}  // namespace
}  // namespace pelorin
