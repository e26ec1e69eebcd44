#pragma once
// What the fault tests share: a scratch tree whose parent is watched for
// strays, a snapshot of everything a refused input must leave alone, child
// processes for faults that root would otherwise not feel, and makers of
// broken files.

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "actions/Program.h"
#include "core/Point.h"
#include "core/Workspace.h"
#include "tests/actions/TestHost.h"
#include "tests/faults/FaultFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Errors.h"
#include "tests/support/Files.h"
#include "tests/support/Printing.h"
#include "tests/support/ReferenceRing.h"
#include "tests/support/TempDir.h"

namespace pelorin::faults {

// The shared helpers, under the names the fault tests use: rows print as
// the fault they guard and are named after it; ErrorOf gives "<no error>"
// when the call raises none; the whole-file helpers fail the test (not
// throw) on an I/O error.
using test_support::ErrorOf;
using test_support::PrintTo;
using test_support::ReadBytes;
using test_support::ReferenceRing;
using test_support::RowName;
using test_support::WriteBytes;

// root/ holds exe/ (the executable's directory) and in/ (the inputs). Every
// level is traversable by nobody. Removed with everything in it, read-only
// parts included.
class Sandbox {
 public:
  Sandbox();

  const std::string& Root() const { return root_.Root(); }
  const std::string& Exe() const { return exe_; }
  std::string ExePath(const std::string& name) const { return exe_ + "/" + name; }
  std::string InPath(const std::string& name) const { return in_ + "/" + name; }

  // Names directly in a directory (".." and "." excluded).
  static std::set<std::string> Entries(const std::string& dir);
  // Every path below root, relative to it, directories included.
  std::set<std::string> Tree() const;

 private:
  test_support::TempDir root_{"pelorin-faults"};
  std::string exe_, in_;
};

// Whether the path itself (not the target of a link) is a regular file, or a directory.
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);

// Everything a refused input must leave as it was. The file name and
// extension are left out: a drop sets them before the file is looked at.
struct State {
  int32_t nPoints = 0, nCount = 0;
  TPointArr pinn, pcur, pout;
  std::vector<int32_t> indexes;
  QImage image;
  std::map<ListId, std::vector<std::string>> lists;
  std::map<LabelId, std::string> labels;
  int pointCountBox = 0;
  std::string seedText;
};

State Capture(Program& program, pelorin::testing::TestHost& host);
// The same with the surface's picture shared, not copied: for a check where
// no copy fits. The surface's next drawing then copies it, so take it last.
State CaptureSharingPicture(Program& program, pelorin::testing::TestHost& host);

// A second program from the same start (AutoMode off), started, in a
// sandbox of its own where every write works: what a run undisturbed by the
// fault leaves.
struct AloneProgram {
  AloneProgram();
  State Now() { return Capture(program, host); }

  Sandbox box;
  pelorin::testing::TestHost host;
  Program program{host, box.Exe()};
};
// What the call leaves on an AloneProgram.
State RunAlone(const std::function<void(Program&)>& call);
// Empty when equal, else the first differences in words.
std::string Diff(const State& before, const State& after);
// The same, for the workspace and the surface only (the parts a failing
// write must not lose, while lists and labels move on).
std::string DiffDrawnAndCommitted(const State& before, const State& after);

// Child processes (tests/support/ChildProcess.h), for faults that root
// would otherwise not feel: RUN_IN_CHILD(setup, body).
using test_support::ChildSetup;
using test_support::GiveToNobody;
using test_support::kNobody;
using test_support::LiftFileSizeLimit;

// A started program on a recording host whose executable directory is the
// sandbox's exe/.
class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override;

  State Now() { return Capture(program, host); }
  // The file in in/, written; returns its path.
  std::string Input(const std::string& name, const std::string& bytes);
  // Loads the file as a drop would (the path becomes the file to load).
  void Drop(const std::string& path) { program.FileDropped(path); }
  // Checks that a command now runs: DouglasPeucker on what is current,
  // with its snapshot written.
  void ExpectNextCommandRuns();

  Sandbox box;
  pelorin::testing::TestHost host;
  Program program{host, box.Exe()};
};

}  // namespace pelorin::faults
