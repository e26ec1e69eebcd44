// InitRandom, ResetPoints and InitFromFile: the commands that put a polyline
// (or a backdrop picture) in place.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "actions/FileNames.h"
#include "actions/Format.h"
#include "actions/Frame.h"
#include "actions/SeedChoice.h"
#include "core/Ring.h"
#include "io/PointsText.h"
#include "render/BitmapFile.h"
#include "render/Colors.h"
#include "render/JpegDecoder.h"

namespace pelorin {

namespace {

bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

bool IsJpegExtension(const std::string& ext) {
  return ext == ".JPG" || ext == ".JPE" || ext == ".JPEG";
}

// The most items a points file may hold; larger files are refused.
constexpr int kMaxFileItems = kCapacity;

void LoadPointsFile(CommandFrame& f, const std::string& ext);

}  // namespace

namespace commands {

// Seeds the generator (from the box, or from the clock with Randomize),
// makes the ring and shows it through ResetPoints.
void InitRandom(CommandFrame& f) {
  Workspace& ws = f.ws();
  RandomSource& rng = f.rng();
  f.BeginAction(false);

  int32_t seed;
  if (f.Checked(CheckSetting::Randomize)) {
    rng.Randomize();
    seed = AbsoluteSeed(rng.randSeed);
  } else {
    seed = SeedFromText(f.host().SeedText());
  }
  rng.randSeed = static_cast<uint32_t>(seed);
  f.host().SetSeedText(FormatD(seed));

  const int N = f.Spin(SpinSetting::NumPoints);
  const int R = f.Spin(SpinSetting::BLRadius);
  const int rr = f.Spin(SpinSetting::RndRange);
  ws.nPoints = N;
  constexpr int kCentre = DrawSurface::kAreaSize / 2;
  MakeRing(ws, rng, N, R, rr, kCentre, kCentre);
  f.SetSource(RunSource{
      .kind = RunSource::Kind::Ring, .ringN = N, .ringR = R, .ringRr = rr, .pointsFile = {}});
  if (f.DebugDown()) {
    for (int i = 0; i < N; ++i) f.Log(IndexedPointLine("pinn", i, ws.pinn[i]));
  }

  f.SetInfo(LabelId::Info1, "nPoints: " + FormatD(N));
  f.SetInfo(LabelId::Info2, "nCount: " + FormatD(N));
  f.SetInfo(LabelId::Info3, "Percent: " + FormatF(0));

  f.Run("ResetPoints");
  ws.nCount = ws.nPoints;
  f.EndAction();
}

// Draws the input pinn[0 .. N-1] and makes it current.
void ResetPoints(CommandFrame& f) {
  Workspace& ws = f.ws();
  f.BeginAction(false);
  f.ClearJudgement();
  f.ClearSurface();

  const int N = f.Spin(SpinSetting::NumPoints);
  ws.nPoints = N;
  ws.nCount = N;

  // Item j is copied into pcur and pout as it is drawn, so a stop leaves the
  // items after the stop point as they were. Separators are never reported
  // as drawn; they are copied with the next drawn item, or at the end.
  int loaded = 0;
  auto loadThrough = [&ws, &loaded](int j) {
    for (; loaded <= j; ++loaded) ws.LoadInput(loaded);
  };
  // The closing line runs to pout[0], which is pinn[0] once item 0 is copied.
  const bool stopped =
      f.Draw(ws.pinn.data(), N, ws.pinn[0], [&f, &loadThrough](int j, const TPoint& p) {
        loadThrough(j);
        if (f.DebugDown()) f.Log(IndexedPointLine("points", j, p));
      });
  if (!stopped) loadThrough(N - 1);

  f.SaveSnapshot();
  f.EndAction();
}

// A picture (by its extension) becomes the surface; anything else is read
// as a points file.
void InitFromFile(CommandFrame& f) {
  Workspace& ws = f.ws();
  const std::string ext = UpperExtension(ws.dataFileName);
  const bool jpeg = IsJpegExtension(ext);
  if (jpeg || ext == ".BMP") {
    ws.dataFileExt = ext;
    f.surface().AssignImage(jpeg ? DecodeJpegFile(ws.dataFileName)
                                 : ReadBitmapFile(ws.dataFileName));
    f.host().Repaint();
    return;
  }
  LoadPointsFile(f, ext);
}

}  // namespace commands

namespace {

void LoadPointsFile(CommandFrame& f, const std::string& ext) {
  Workspace& ws = f.ws();
  ActionHost& host = f.host();
  const bool useDefault = TrimText(ws.dataFileName).empty();
  const std::string path =
      useDefault ? f.OutputPath(std::string(kDefaultPointsFile)) : ws.dataFileName;
  // The file is read and its items counted before anything changes: a
  // folder, a file that cannot be read, is larger than a points file can
  // usefully be, or holds more items than the workspace, leaves the
  // workspace, the surface and the lists as they were.
  if (IsFolder(path)) {
    host.ShowMessage("\"" + path + "\" is a folder, not a file.");
    f.Stop();
    return;
  }
  const bool exists = IsExistingFile(path);
  std::string text;
  std::string_view trimmed;
  if (exists) {
    std::optional<std::string> read = ReadTextFile(path);
    if (!read) {
      host.ShowMessage("The points file \"" + path + "\" is larger than " +
                       std::to_string(kMaxPointsFileBytes) + " bytes and was not loaded.");
      f.Stop();
      return;
    }
    text = std::move(*read);
    trimmed = TrimText(text);
    const int items = CountItems(trimmed);
    if (items > kMaxFileItems) {
      host.ShowMessage("The points file holds " + FormatD(items) + " items; at most " +
                       FormatD(kMaxFileItems) + " fit.");
      f.Stop();
      return;
    }
  }

  ws.dataFileExt = ext;
  host.SetCursor(CursorKind::Busy);
  ws.bStop = false;
  f.surface().SetBrushColor(clWhite);
  f.surface().Resize(DrawSurface::kAreaSize, DrawSurface::kAreaSize);
  host.Repaint();
  host.ClearList(ListId::Debug);
  host.ClearList(ListId::Points);
  f.SetInfo(LabelId::DataSet, ws.dataFileName);
  if (useDefault) ws.dataFileName = path;
  if (!exists) {
    host.ShowMessage("Points file not found.");
    f.Stop();
    return;
  }

  host.SetListText(ListId::Points, std::string(trimmed));
  ws.nPoints = static_cast<int32_t>(std::min<size_t>(CountLines(trimmed), 0x7fffffff));
  host.SetPointCount(ws.nPoints);

  int k = 0;
  LineReader lines(trimmed);
  std::string_view line;
  while (lines.Next(&line)) {
    const std::optional<TPoint> item = ParseLine(line);
    if (!item) continue;
    if (k >= kCapacity) break;  // counted above; kept for the buffers' sake
    ws.pinn[k] = *item;
    ws.LoadInput(k);
    if (f.DebugDown()) f.Log(IndexedPointLine("in", k, *item));
    ++k;
    f.Pump();
    if (ws.bStop) break;
  }

  ws.nPoints = k;
  ws.nCount = k;
  f.SetSource(RunSource{.kind = RunSource::Kind::PointsFile,
                        .ringN = 0,
                        .ringR = 0,
                        .ringRr = 0,
                        .pointsFile = path});
  host.SetPointCount(k);
  f.SetInfo(LabelId::Info1, "nPoints: " + FormatD(k));
  f.SetInfo(LabelId::Info2, "nCount: " + FormatD(k));
  f.SetInfo(LabelId::Info3, "Percent: " + FormatF(0));

  f.Run("ResetPoints");
  f.EndAction();
}

}  // namespace

}  // namespace pelorin
