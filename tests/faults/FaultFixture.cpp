/*
 * Gives fault tests a scratch tree, a running program and a way to tell whether a fault disturbed
 * it. Sandbox makes the directory the program writes to, so it has to be built before the Program.
 * The capture functions gather workspace, surface and host records into a State, and the two diff
 * functions compare a pair of them through shared helpers. RunAlone supplies the undisturbed State
 * by making a call on a separate program.
 */
#include "tests/faults/FaultFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "actions/FileNames.h"
#include "render/DrawSurface.h"

namespace pelorin::faults {

namespace fs = std::filesystem;

// ----- Sandbox

Sandbox::Sandbox() : exe_(root_.Path("exe")), in_(root_.Path("in")) {
  fs::create_directory(exe_);
  fs::create_directory(in_);
  // The umask can narrow the mode create_directory gives, so it is set explicitly; a child running
  // as another user could not enter otherwise.
  for (const std::string& d : {exe_, in_}) ::chmod(d.c_str(), 0755);
}

std::set<std::string> Sandbox::Entries(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  // A directory that cannot be opened yields the end iterator, hence an empty set and no
  // exception.
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

std::set<std::string> Sandbox::Tree() const {
  std::set<std::string> paths;
  std::error_code ec;
  // Written out because a range-for would advance with the throwing ++; here an error ends the
  // walk and the paths found so far are returned.
  for (auto it = fs::recursive_directory_iterator(Root(), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    paths.insert(it->path().lexically_relative(Root()).string());
  }
  return paths;
}

// ----- files

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a file gives false, as does a missing path.
  return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path, ec));
}

// ----- State

State Capture(Program& program, pelorin::testing::TestHost& host) {
  State s = CaptureSharingPicture(program, host);
  // Assigning a QImage only shares its pixels. The deep copy is paid for here, so the surface's
  // next drawing need not allocate one on this snapshot's account.
  s.image = s.image.copy();
  return s;
}

State CaptureSharingPicture(Program& program, pelorin::testing::TestHost& host) {
  State s;
  const Workspace& ws = program.ws();
  s.nPoints = ws.nPoints;
  s.nCount = ws.nCount;
  s.pinn = ws.pinn;
  s.pcur = ws.pcur;
  s.pout = ws.pout;
  s.indexes = ws.indexes;
  s.image = program.surface().Image();
  s.lists = host.lists;
  s.labels = host.labels;
  s.pointCountBox = host.spins[SpinSetting::NumPoints];
  s.seedText = host.seedText;
  return s;
}

AloneProgram::AloneProgram() {
  // Set before Start so that it already holds while the program starts.
  host.checks[CheckSetting::AutoMode] = false;
  program.Start();
}

State RunAlone(const std::function<void(Program&)>& call) {
  AloneProgram alone;
  call(alone.program);
  // Now() copies the picture, so the State stays valid after the program and its sandbox are
  // destroyed here.
  return alone.Now();
}

namespace {

template <class T>
void DiffBuffer(std::ostringstream& out, const char* name, const std::vector<T>& a,
                const std::vector<T>& b) {
  // Sizes come first because the three-iterator std::mismatch below reads as many entries of b as
  // a has. For {1, 2, 3} against {1, 5, 3} it reports entry 1.
  if (a.size() != b.size()) {
    out << name << " size " << a.size() << " -> " << b.size() << "; ";
    return;
  }
  const auto at = std::mismatch(a.begin(), a.end(), b.begin());
  if (at.first != a.end()) out << name << " differs from entry " << (at.first - a.begin()) << "; ";
}

void DiffImage(std::ostringstream& out, const QImage& a, const QImage& b) {
  if (a.size() != b.size()) {
    out << "surface " << a.width() << "x" << a.height() << " -> " << b.width() << "x" << b.height()
        << "; ";
    return;
  }
  if (a == b) return;
  long long changed = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      // Only the colour bits count, so pictures that differ in alpha alone report nothing.
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++changed;
    }
  }
  if (changed > 0) out << "surface: " << changed << " pixels changed; ";
}

void DiffWorkspaceAndSurface(std::ostringstream& out, const State& a, const State& b) {
  if (a.nPoints != b.nPoints) out << "nPoints " << a.nPoints << " -> " << b.nPoints << "; ";
  if (a.nCount != b.nCount) out << "nCount " << a.nCount << " -> " << b.nCount << "; ";
  DiffBuffer(out, "pinn", a.pinn, b.pinn);
  DiffBuffer(out, "pcur", a.pcur, b.pcur);
  DiffBuffer(out, "pout", a.pout, b.pout);
  DiffBuffer(out, "indexes", a.indexes, b.indexes);
  DiffImage(out, a.image, b.image);
}

}  // namespace

std::string Diff(const State& a, const State& b) {
  std::ostringstream out;
  DiffWorkspaceAndSurface(out, a, b);
  // Lists present on one side only count when they hold lines.
  std::set<ListId> lists;
  for (const auto& [id, lines] : a.lists) lists.insert(id);
  for (const auto& [id, lines] : b.lists) lists.insert(id);
  for (const ListId id : lists) {
    const auto ia = a.lists.find(id);
    const auto ib = b.lists.find(id);
    const std::vector<std::string> none;
    const auto& la = ia == a.lists.end() ? none : ia->second;
    const auto& lb = ib == b.lists.end() ? none : ib->second;
    // The message gives line counts only: "3 -> 3 lines" means that the text changed.
    if (la != lb)
      out << "list " << pelorin::testing::ListName(id) << " " << la.size() << " -> " << lb.size()
          << " lines; ";
  }
  if (a.labels != b.labels) out << "labels changed; ";
  if (a.pointCountBox != b.pointCountBox)
    out << "point count box " << a.pointCountBox << " -> " << b.pointCountBox << "; ";
  if (a.seedText != b.seedText)
    out << "seed text \"" << a.seedText << "\" -> \"" << b.seedText << "\"; ";
  return out.str();
}

std::string DiffDrawnAndCommitted(const State& a, const State& b) {
  std::ostringstream out;
  DiffWorkspaceAndSurface(out, a, b);
  return out.str();
}

// ----- FaultTest

void FaultTest::SetUp() {
  program.Start();
  // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can rely on starting
  // with 200 points.
  ASSERT_EQ(program.ws().nCount, 200);
}

std::string FaultTest::Input(const std::string& name, const std::string& bytes) {
  const std::string path = box.InPath(name);
  WriteBytes(path, bytes);
  return path;
}

void FaultTest::ExpectNextCommandRuns() {
  EXPECT_FALSE(program.Busy()) << "the command guard is still held";
  // Counted before the run, so messages the fault itself raised are not taken for a refusal of
  // this command.
  const size_t messages = host.messages.size();
  EXPECT_EQ(ErrorOf([this] { program.Run("DouglasPeucker"); }), "<no error>");
  EXPECT_EQ(host.messages.size(), messages) << "the next command was refused";
  EXPECT_EQ(host.labels[LabelId::Info2], "nCount: " + std::to_string(program.ws().nCount));
  // The name uses the count left after the run, since the command may have dropped points.
  EXPECT_TRUE(IsRegularFile(box.ExePath(CountSnapshotName("zzzDP-", program.ws().nCount))))
      << "the next command wrote no snapshot";
  EXPECT_EQ(host.Cursor(), CursorKind::Default);
}

}  // namespace pelorin::faults
