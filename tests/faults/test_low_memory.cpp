// Running short of memory with a large picture loaded. The surface shares
// its pixels with the undo level of the press that loaded it, so the first
// drawing call of the next press needs a whole copy of the picture; when
// that copy cannot be had, the press ends with an out-of-memory failure
// (the window's box: "There is not enough memory to finish this command.")
// and nothing changes: the picture, the polyline, the labels and lists, and
// the undo levels stay as they were before the press.

#include <sys/resource.h>

#include <functional>
#include <new>
#include <optional>
#include <string>

#include "actions/Commands.h"
#include "io/ExecutableFolder.h"
#include "render/Colors.h"
#include "tests/faults/FaultFixture.h"

namespace pelorin::faults {
namespace {

using faults::PrintTo;

struct LowMemoryCase {
  const char* fault;
  bool holdOn;  // drawn over the picture: the first write is the renderer's, not the clearing
  std::function<void(Program&)> earlier;  // with memory enough; null: nothing
  std::function<void(Program&)> press;    // under the limit
};

class LowMemory : public FaultTest, public ::testing::WithParamInterface<LowMemoryCase> {};

// 4000 x 4000: 64 MB of pixels, far more than the room left below.
constexpr int kSide = 4000;
constexpr long long kPictureBytes = 4LL * kSide * kSide;

TEST_P(LowMemory, EndsTheCommandAndChangesNothing) {
  if (test_support::kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
  const LowMemoryCase& c = GetParam();
  ASSERT_EQ(ErrorOf([&] { Drop(Input("big.bmp", BmpBytes(kSide, kSide))); }), "<no error>");
  ASSERT_EQ(program.surface().Width(), kSide);
  host.checks[CheckSetting::HoldOn] = c.holdOn;
  host.checks[CheckSetting::AutoMode] = false;
  if (c.earlier) {
    ASSERT_EQ(ErrorOf([&] { c.earlier(program); }), "<no error>");
  }
  ChildSetup setup;
  // Room for a command's own work, not for a second copy of the picture.
  setup.addressSpaceMargin = kPictureBytes / 2;
  setup.timeoutSeconds = 60;
  const State before = Now();  // before the limit: it holds a copy of the picture
  RUN_IN_CHILD(setup, [&] {
    const int undoLevels = program.history().UndoLevels();
    const int redoLevels = program.history().RedoLevels();
    EXPECT_THROW(c.press(program), std::bad_alloc);
    EXPECT_EQ(Diff(before, CaptureSharingPicture(program, host)), "")
        << "the failed press changed what it found";
    EXPECT_EQ(program.history().UndoLevels(), undoLevels) << "the failed press left a level";
    EXPECT_EQ(program.history().RedoLevels(), redoLevels);
    EXPECT_FALSE(program.Busy()) << "the command guard is still held";
    EXPECT_EQ(host.Cursor(), CursorKind::Default);
    EXPECT_TRUE(program.ws().bStop);
  });
}

const LowMemoryCase kLowMemory[] = {
    {"DouglasPeucker crashed (SIGSEGV, a write to address 0) clearing a picture an undo level "
     "shares",
     false, nullptr, [](Program& p) { p.Run("DouglasPeucker"); }},
    {"SmoothFIR drawing over the shared picture (chkHoldOn) wrote through a null pixel buffer",
     true, nullptr, [](Program& p) { p.Run("SmoothFIR"); }},
    {"Clear (C) filled a null pixel buffer", false, nullptr, [](Program& p) { p.Clear(); }},
    {"Undo kept a null copy of the present picture for redo, so that redo would show the "
     "picture without the run drawn on it",
     false, [](Program& p) { p.Run("DouglasPeucker"); }, [](Program& p) { p.Undo(); }},
};

INSTANTIATE_TEST_SUITE_P(LargePicture, LowMemory, ::testing::ValuesIn(kLowMemory), RowName());

// Room for the surface's own copy of the picture, not for the undo level's
// copy of what the press changed: the press is done, and its level (with
// every older one) keeps everything but its picture. It kept a null copy,
// which undo put back as nothing: the picture of another step.
TEST_F(FaultTest, ALevelWithoutMemoryForItsPictureKeepsTheRest) {
  if (test_support::kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
  // No output folder: the run writes no snapshot, whose encoding would need
  // memory of its own.
  pelorin::testing::TestHost quiet;
  quiet.checks[CheckSetting::AutoMode] = false;
  Program alone(quiet, OutputFolder::Missing("not wanted here"));
  alone.Start();
  alone.FileDropped(Input("big.bmp", BmpBytes(kSide, kSide)));
  ASSERT_EQ(alone.surface().Width(), kSide);
  const int32_t loadedCount = alone.ws().nCount;
  ChildSetup setup;
  setup.addressSpaceMargin = kPictureBytes * 3 / 2;
  setup.timeoutSeconds = 60;
  RUN_IN_CHILD(setup, [&] {
    const int levels = alone.history().UndoLevels();
    EXPECT_NO_THROW(alone.Run("DouglasPeucker"));
    EXPECT_EQ(alone.surface().Pixel(kSide - 1, kSide - 1), std::optional<TColor>(clWhite))
        << "the run did not clear the whole picture";
    ASSERT_EQ(alone.history().UndoLevels(), levels + 1) << "the run left no level";
    EXPECT_EQ(alone.history().LevelsWithoutPixels(), levels + 1)
        << "a level kept a picture that the levels after it cannot be put back onto";
    EXPECT_NO_THROW(alone.Undo());
    EXPECT_EQ(alone.ws().nCount, loadedCount) << "undo did not put the rest back";
  });
}

}  // namespace
}  // namespace pelorin::faults
