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
#include "render/Colors.h"
#include "render/JpegDecoder.h"

namespace pelorin {

namespace {

// A directory of that name is no points file.
bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool IsJpegExtension(const std::string& ext) {
  return ext == ".JPG" || ext == ".JPE" || ext == ".JPEG";
}

}  // namespace

void Program::DoInitRandom() {
  BeginAction(false);

  int32_t seed;
  if (Checked(CheckSetting::Randomize)) {
    rng_.Randomize();
    seed = AbsoluteSeed(rng_.randSeed);
  } else {
    seed = SeedFromText(host_.SeedText());
  }
  rng_.randSeed = static_cast<uint32_t>(seed);
  host_.SetSeedText(FormatD(seed));

  const int N = Spin(SpinSetting::NumPoints);
  const int R = Spin(SpinSetting::BLRadius);
  const int rr = Spin(SpinSetting::RndRange);
  ws_.nPoints = N;
  constexpr int kCentre = DrawSurface::kAreaSize / 2;
  MakeRing(ws_, rng_, N, R, rr, kCentre, kCentre);
  if (DebugDown()) {
    for (int i = 0; i < N; ++i) Log(IndexedPointLine("pinn", i, ws_.pinn[i]));
  }

  SetInfo(LabelId::Info1, "nPoints: " + FormatD(N));
  SetInfo(LabelId::Info2, "nCount: " + FormatD(N));
  SetInfo(LabelId::Info3, "Percent: " + FormatF(0));

  DoResetPoints();
  ws_.nCount = ws_.nPoints;
  EndAction();
}

void Program::DoResetPoints() {
  BeginAction(false);
  ClearSurface();
  surface_.SetBrushClear();
  surface_.SetPen(clGreen, 1);

  const int N = Spin(SpinSetting::NumPoints);
  ws_.nPoints = N;
  ws_.nCount = N;

  // Item j is copied into pcur and pout as it is drawn, so a stop leaves the
  // items after the stop point as they were. Separators are never reported
  // as drawn; they are copied with the next drawn item, or at the end.
  int loaded = 0;
  auto loadThrough = [this, &loaded](int j) {
    for (; loaded <= j; ++loaded) ws_.LoadInput(loaded);
  };
  CommandHooks hooks(*this, [this, &loadThrough](int j, const TPoint& p) {
    loadThrough(j);
    if (DebugDown()) Log(IndexedPointLine("points", j, p));
  });
  // The closing line runs to pout[0], which is pinn[0] once item 0 is copied.
  RenderPolyline(surface_, rng_, ws_.pinn.data(), N, RenderKind::ResetPoints, ws_.pinn[0], hooks);
  if (!hooks.Stopped()) loadThrough(N - 1);

  SaveSnapshot(std::string(kPolylineSnapshot));
  EndAction();
}

void Program::DoInitFromFile() {
  const std::string ext = UpperExtension(ws_.dataFileName);
  if (IsJpegExtension(ext)) {
    ws_.dataFileExt = ext;
    surface_.AssignImage(DecodeJpegFile(ws_.dataFileName));
    host_.Repaint();
    return;
  }
  if (ext == ".BMP") {
    ws_.dataFileExt = ext;
    surface_.LoadBitmap(ws_.dataFileName);
    host_.Repaint();
    return;
  }
  DoLoadPointsFile(ext);
}

void Program::DoLoadPointsFile(const std::string& ext) {
  const bool useDefault = TrimText(ws_.dataFileName).empty();
  const std::string path =
      useDefault ? OutputPath(std::string(kDefaultPointsFile)) : ws_.dataFileName;
  const bool exists = IsExistingFile(path);

  // The file is read and its items counted before anything changes: a file
  // that cannot be read, is larger than a points file can usefully be, or
  // holds more items than the workspace, leaves the workspace, the surface
  // and the lists as they were.
  std::string text;
  std::string_view trimmed;
  if (exists) {
    std::optional<std::string> read = ReadTextFile(path);
    if (!read) {
      host_.ShowMessage("The points file \"" + path + "\" is larger than " + std::to_string(kMaxPointsFileBytes) +
                        " bytes and was not loaded.");
      Stop();
      return;
    }
    text = std::move(*read);
    trimmed = TrimText(text);
    const int items = CountItems(trimmed);
    if (items > kMaxFileItems) {
      host_.ShowMessage("The points file holds " + FormatD(items) + " items; at most " +
                        FormatD(kMaxFileItems) + " fit.");
      Stop();
      return;
    }
  }

  ws_.dataFileExt = ext;
  host_.SetCursor(CursorKind::Busy);
  ws_.bStop = false;
  surface_.SetBrushColor(clWhite);
  surface_.Resize(DrawSurface::kAreaSize, DrawSurface::kAreaSize);
  host_.Repaint();
  host_.ClearList(ListId::Debug);
  host_.ClearList(ListId::Points);
  SetInfo(LabelId::DataSet, ws_.dataFileName);
  if (useDefault) ws_.dataFileName = path;
  if (!exists) {
    host_.ShowMessage("Points file not found.");
    Stop();
    return;
  }

  host_.SetListText(ListId::Points, std::string(trimmed));
  ws_.nPoints = static_cast<int32_t>(std::min<size_t>(CountLines(trimmed), 0x7fffffff));
  host_.SetPointCount(ws_.nPoints);

  int k = 0;
  LineReader lines(trimmed);
  std::string_view line;
  while (lines.Next(&line)) {
    const std::optional<TPoint> item = ParseLine(line);
    if (!item) continue;
    if (k >= kCapacity) break;  // counted above; kept for the buffers' sake
    ws_.pinn[k] = *item;
    ws_.LoadInput(k);
    if (DebugDown()) Log(IndexedPointLine("in", k, *item));
    ++k;
    Pump();
    if (ws_.bStop) break;
  }

  ws_.nPoints = k;
  ws_.nCount = k;
  host_.SetPointCount(k);
  SetInfo(LabelId::Info1, "nPoints: " + FormatD(k));
  SetInfo(LabelId::Info2, "nCount: " + FormatD(k));
  SetInfo(LabelId::Info3, "Percent: " + FormatF(0));

  DoResetPoints();
  EndAction();
}

}  // namespace pelorin
