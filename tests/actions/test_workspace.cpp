// The shared buffers as the commands leave them: what a start gives every
// command, what a load and a result overwrite and what they leave, and that
// a close gives everything back and leaves the commands nothing to run on.

#include <filesystem>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "core/Workspace.h"
#include "tests/actions/Fixture.h"

namespace pelorin::testing {
namespace {

using WorkspaceThroughCommands = ProgramTest;

TEST_F(WorkspaceThroughCommands, AStartGivesEveryBufferTheCapacityZeroedBeyondTheRing) {
  TestHost host;  // a program of its own, not started
  Program program{host, host.TempDir()};
  // Before the start there is nothing to run on: a command is ignored.
  program.Run("DouglasPeucker");
  EXPECT_FALSE(IsFile(host.PathOf("vertices.txt")));
  EXPECT_TRUE(program.ws().pinn.empty());

  program.Start();
  const Workspace& ws = program.ws();
  ASSERT_EQ(ws.pinn.size(), static_cast<size_t>(kCapacity));
  ASSERT_EQ(ws.pcur.size(), static_cast<size_t>(kCapacity));
  ASSERT_EQ(ws.pout.size(), static_cast<size_t>(kCapacity));
  ASSERT_EQ(ws.indexes.size(), static_cast<size_t>(kCapacity));
  EXPECT_TRUE(ws.kernel.empty()) << "no FIR has run";
  ASSERT_EQ(ws.nCount, 200);
  for (int i = 200; i < kCapacity; ++i) {
    ASSERT_EQ(ws.pinn[i], TPoint{}) << i;
    ASSERT_EQ(ws.pcur[i], TPoint{}) << i;
    ASSERT_EQ(ws.pout[i], TPoint{}) << i;
  }
  for (int i = 0; i < kCapacity; ++i) ASSERT_EQ(ws.indexes[i], 0) << i;
}

TEST_F(WorkspaceThroughCommands, ALoadCopiesItsItemsToCurrentAndOutputAndNothingElse) {
  const Workspace& ws = program.ws();
  // A FIR result first, so that pcur and pout differ from pinn everywhere.
  program.Run("SmoothFIR");
  const std::vector<TPoint> ringCur = Prefix(ws.pcur, 200), ringOut = Prefix(ws.pout, 200);
  ASSERT_NE(ringCur[3], ws.pinn[3]);
  ASSERT_NE(ringOut[3], ws.pinn[3]);
  Load(WritePoints("three.txt", "12,-34\n99,99\n5,6\n"));
  ASSERT_EQ(ws.nCount, 3);
  const std::vector<TPoint> loaded = {{12, -34}, {99, 99}, {5, 6}};
  EXPECT_EQ(Prefix(ws.pinn, 3), loaded);
  EXPECT_EQ(Prefix(ws.pcur, 3), loaded);
  EXPECT_EQ(Prefix(ws.pout, 3), loaded);
  EXPECT_EQ(std::vector<TPoint>(ws.pcur.begin() + 3, ws.pcur.begin() + 200),
            std::vector<TPoint>(ringCur.begin() + 3, ringCur.end()))
      << "pcur past the loaded items was overwritten";
  EXPECT_EQ(std::vector<TPoint>(ws.pout.begin() + 3, ws.pout.begin() + 200),
            std::vector<TPoint>(ringOut.begin() + 3, ringOut.end()))
      << "pout past the loaded items was overwritten";
}

TEST_F(WorkspaceThroughCommands, AResultOverwritesTheFrontOfCurrentOnly) {
  const Workspace& ws = program.ws();
  const std::vector<TPoint> ring = Prefix(ws.pcur, 200);
  ASSERT_EQ(Prefix(ws.pout, 200), ring);
  program.Run("DouglasPeucker");
  const int kept = ws.nCount;
  ASSERT_GT(kept, 2);
  ASSERT_LT(kept, 200);
  for (int l = 0; l < kept; ++l) EXPECT_EQ(ws.pcur[l], ring[ws.indexes[l]]) << "kept vertex " << l;
  EXPECT_EQ(std::vector<TPoint>(ws.pcur.begin() + kept, ws.pcur.begin() + 200),
            std::vector<TPoint>(ring.begin() + kept, ring.end()))
      << "entries beyond the result's count keep their value";
  EXPECT_EQ(Prefix(ws.pout, 200), ring) << "the result's commit touched pout";
}

TEST_F(WorkspaceThroughCommands, ACloseGivesEverythingBackAndLaterRequestsAreIgnored) {
  Load(WritePoints("points.txt", "10,10\n200,30\n400,400\n50,300\n"));
  program.Run("SmoothFIR");
  ASSERT_FALSE(program.ws().kernel.empty());
  ASSERT_FALSE(program.ws().dataFileName.empty());
  ASSERT_FALSE(program.ws().dataFileExt.empty());
  program.Close();
  const Workspace& ws = program.ws();
  EXPECT_TRUE(ws.pinn.empty());
  EXPECT_TRUE(ws.pcur.empty());
  EXPECT_TRUE(ws.pout.empty());
  EXPECT_TRUE(ws.indexes.empty());
  EXPECT_TRUE(ws.kernel.empty());
  EXPECT_TRUE(ws.dataFileName.empty());
  EXPECT_TRUE(ws.dataFileExt.empty());

  // Nothing runs on the released buffers: no drawing, no output, no box.
  std::filesystem::remove(host.PathOf("vertices.txt"));
  const QImage before = program.surface().Image().copy();
  host.ClearRecord();
  for (const Command& c : Commands()) {
    if (c.guarded) program.Run(c);
  }
  EXPECT_TRUE(program.surface().Image() == before);
  EXPECT_FALSE(Output("vertices.txt"));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(ws.pinn.empty()) << "a command allocated again after the close";
}

}  // namespace
}  // namespace pelorin::testing
