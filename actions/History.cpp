// Undo and redo: the levels, how their pixels are kept relative to their
// neighbours, and the pixel budget.

#include "actions/History.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <utility>

namespace pelorin {

namespace {

// The buffer up to its last entry that is not zero, shared with like when
// that holds the same.
template <class T>
std::shared_ptr<const std::vector<T>> Trimmed(const std::vector<T>& buffer,
                                              const std::shared_ptr<const std::vector<T>>& like) {
  // Trailing zeros are cut before storing, so {5, 7, 0, 0} is kept as {5, 7} with n = 2. An
  // all-zero buffer gives an empty vector, not a null pointer.
  size_t n = buffer.size();
  while (n > 0 && buffer[n - 1] == T{}) --n;
  // The sizes are compared first, so std::equal, which walks the whole of like, cannot read past
  // the end of buffer.
  if (like && like->size() == n && std::equal(like->begin(), like->end(), buffer.begin()))
    return like;
  return std::make_shared<const std::vector<T>>(buffer.begin(),
                                                buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

// Whether buffer holds kept and zeros after it.
template <class T>
bool Holds(const std::vector<T>& buffer, const std::vector<T>& kept) {
  // std::equal below reads kept.size() entries from buffer, so a shorter buffer has to be turned
  // away first.
  if (buffer.size() < kept.size()) return false;
  if (!std::equal(kept.begin(), kept.end(), buffer.begin())) return false;
  return std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(kept.size()), buffer.end(),
                     [](const T& v) { return v == T{}; });
}

// The inverse of Trimmed. The buffer grows when kept is longer but does not shrink, and everything
// after the kept entries is zeroed: a buffer of 6 with 2 kept entries gets 2 copied and 4 cleared.
// Without the fill, values from the state being left would survive behind the restored ones.
template <class T>
void PutBack(std::vector<T>& buffer, const std::vector<T>& kept) {
  if (buffer.size() < kept.size()) buffer.resize(kept.size());
  std::copy(kept.begin(), kept.end(), buffer.begin());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(kept.size()), buffer.end(), T{});
}

// The vertices list kept as one text, each line followed by '\n' (a line
// of the list never holds one).
std::string JoinLines(const std::vector<std::string>& lines) {
  // The extra 1 per line is its '\n', so the reserve covers the whole text.
  size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 1;
  std::string text;
  text.reserve(size);
  for (const std::string& l : lines) {
    text += l;
    text += '\n';
  }
  return text;
}

// The inverse of JoinLines: "1, 2\n3, 4\n" gives two lines. Text after the last '\n' would be
// dropped, which is why JoinLines ends the last line with one too. An empty text gives no lines,
// while a single "\n" gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return lines;
}

// The vertices list as kept, shared with like when that holds the same.
std::shared_ptr<const std::string> VerticesText(const std::vector<std::string>& lines,
                                                const std::shared_ptr<const std::string>& like) {
  std::string text = JoinLines(lines);
  if (like && *like == text) return like;
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

// The four references are held for the history's lifetime, so what they refer to must outlive it.
// judge may be null; judgements and sources are then neither kept, compared nor put back.
History::History(Workspace& ws, RandomSource& rng, DrawSurface& surface, ActionHost& host,
                 long long pixelBudget, RunJudge* judge)
    : ws_(ws),
      rng_(rng),
      surface_(surface),
      host_(host),
      pixelBudget_(pixelBudget),
      judge_(judge) {}

// Takes everything of the present except the picture, which Begin and StepTo add in the form they
// need. like is a neighbouring level, or null; parts equal to its own are shared with it instead
// of copied.
std::unique_ptr<History::State> History::Capture(const State* like) const {
  auto s = std::make_unique<State>();
  s->pinn = Trimmed(ws_.pinn, like ? like->pinn : nullptr);
  s->pcur = Trimmed(ws_.pcur, like ? like->pcur : nullptr);
  s->pout = Trimmed(ws_.pout, like ? like->pout : nullptr);
  s->indexes = Trimmed(ws_.indexes, like ? like->indexes : nullptr);
  s->kernel = ws_.kernel;
  s->nPoints = ws_.nPoints;
  s->nCount = ws_.nCount;
  s->dataFileName = ws_.dataFileName;
  s->dataFileExt = ws_.dataFileExt;
  s->randSeed = rng_.randSeed;
  s->penColor = surface_.PenColor();
  s->penWidth = surface_.PenWidth();
  s->brushColor = surface_.BrushColor();
  s->brushClear = surface_.BrushIsClear();
  s->penPos = surface_.PenPos();
  if (judge_ != nullptr) {
    const std::shared_ptr<const RunJudgement>& present = judge_->Shared();
    if (like && like->judgement && like->judgement->Is(present)) {
      s->judgement = like->judgement;
    } else {
      // The point arrays that this state and its neighbour already hold go along with the
      // judgement, as candidates for its curves to share. Bytes counts such shared arrays by
      // address.
      std::vector<SharedPoints> holders{s->pcur, s->pinn, s->pout};
      if (like && like->judgement) {
        holders.push_back(like->judgement->input.points);
        holders.push_back(like->judgement->result.points);
      }
      s->judgement = KeepJudgement(present, std::move(holders));
    }
    s->source = judge_->source;
  }
  ViewState view = host_.CaptureView();
  s->vertices = VerticesText(view.vertices, like ? like->vertices : nullptr);
  // The list now lives in the shared text, so the view is stored without it. SameAsPresent has to
  // empty its own view's list in the same way before comparing, and Restore fills it in again.
  view.vertices.clear();
  s->view = std::move(view);
  return s;
}

// Compares all that Capture recorded but not the picture; End has already compared that. The kept
// buffers are dereferenced unchecked, so s must come from Capture.
bool History::SameAsPresent(const State& s) const {
  if (!Holds(ws_.pinn, *s.pinn) || !Holds(ws_.pcur, *s.pcur) || !Holds(ws_.pout, *s.pout) ||
      !Holds(ws_.indexes, *s.indexes)) {
    return false;
  }
  if (ws_.kernel != s.kernel || ws_.nPoints != s.nPoints || ws_.nCount != s.nCount ||
      ws_.dataFileName != s.dataFileName || ws_.dataFileExt != s.dataFileExt ||
      rng_.randSeed != s.randSeed) {
    return false;
  }
  if (surface_.PenColor() != s.penColor || surface_.PenWidth() != s.penWidth ||
      surface_.BrushColor() != s.brushColor || surface_.BrushIsClear() != s.brushClear ||
      !(surface_.PenPos() == s.penPos)) {
    return false;
  }
  if (judge_ != nullptr) {
    // A level without a kept judgement matches only a present without one.
    const bool sameJudgement =
        s.judgement ? s.judgement->Is(judge_->Shared()) : judge_->Shared() == nullptr;
    if (!sameJudgement || !(judge_->source == s.source)) return false;
  }
  ViewState view = host_.CaptureView();
  if (JoinLines(view.vertices) != *s.vertices) return false;
  view.vertices.clear();
  return view == s.view;
}

void History::Begin() {
  // Levels do not nest: one still open is closed first, and becomes an undo level of its own if
  // something changed.
  End();
  open_ = Capture(undo_.empty() ? nullptr : undo_.back().get());
  // A surface larger than the whole budget is not kept at all: holding it
  // would cost a copy of it as soon as the press draws.
  if (surface_.Image().sizeInBytes() <= pixelBudget_) {
    open_->pixels = Pixels::WholeOf(surface_.Image());
  }
}

void History::End() noexcept {
  // Without an open level this does nothing, so Begin, Undo and Redo can call it unconditionally.
  if (!open_) return;
  std::unique_ptr<State> level = std::move(open_);
  try {
    Pixels& pixels = level->pixels;
    bool pixelsChanged = true;  // unknown when they were not kept
    bool pixelsLost = false;
    if (pixels.kind == Pixels::Kind::Whole && pixels.image.size() == surface_.Image().size()) {
      // The whole picture taken by Begin shrinks here to the old pixels of the area that changed.
      // If the changes span (10, 20) to (14, 22), a 5 by 3 piece is kept. With no change the
      // rectangle is empty, and undoing the level leaves the picture alone.
      const QRect changed = DifferingRect(pixels.image, surface_.Image());
      pixelsChanged = !changed.isEmpty();
      // A copy that found no memory: a level that put back nothing there
      // would show the wrong picture.
      try {
        pixels = Pixels::PartOf(pixels.image, changed);
      } catch (const std::bad_alloc&) {
        pixelsLost = true;
        pixels = Pixels{};
      }
    }
    // A press that changed nothing adds no level and leaves the redo levels usable.
    if (!pixelsChanged && SameAsPresent(*level)) return;
    // The redo levels lead on from a present that this press has replaced.
    redo_.clear();
    undo_.push_back(std::move(level));
    while (undo_.size() > static_cast<size_t>(kLevels)) undo_.pop_front();
    // The older levels' pixels are made from this one's: they go with it.
    if (pixelsLost)
      for (auto& older : undo_) older->pixels = Pixels{};
    KeepBudget();
  } catch (...) {
    // Without the memory for the level, no level at all rather than a
    // history that would put back the wrong picture.
    Clear();
  }
}

bool History::Undo() {
  // Work still open becomes the newest level, so it is what this call undoes.
  End();
  if (undo_.empty()) return false;
  StepTo(undo_, redo_);
  return true;
}

bool History::Redo() {
  // If this closes a level that changed something, the redo levels are cleared and the call
  // returns false.
  End();
  if (redo_.empty()) return false;
  StepTo(redo_, undo_);
  return true;
}

// Puts back the state from before the open level and adds it to neither list, so the abandoned
// press can be neither undone nor redone. A failure is absorbed here, unlike in StepTo, which
// passes it on.
void History::Abandon() {
  if (!open_) return;
  std::unique_ptr<State> before = std::move(open_);
  try {
    Restore(*before, UnpackedPart(*before), JudgementOf(*before));
  } catch (...) {
    // Half put back: the levels no longer fit the present.
    Clear();
  }
}

// Undo and Redo are the same move in opposite directions: the newest level of from is restored,
// and the present it replaces goes onto into.
void History::StepTo(std::deque<std::unique_ptr<State>>& from,
                     std::deque<std::unique_ptr<State>>& into) {
  // What needs memory comes first, so that running short changes nothing.
  std::unique_ptr<State> present = Capture(from.back().get());
  // The present is saved in the same form and over the same rectangle as the target, because that
  // is the area the step overwrites. A target without pixels leaves the picture as it is, so the
  // way back gets an empty part that changes nothing either.
  const Pixels& p = from.back()->pixels;
  switch (p.kind) {
    case Pixels::Kind::Dropped:
      present->pixels = Pixels::PartOf(QImage(), QRect());
      break;
    case Pixels::Kind::Whole:
      present->pixels = Pixels::WholeOf(surface_.Image());
      break;
    case Pixels::Kind::Part:
      // Throws std::bad_alloc when the copy finds no memory.
      present->pixels = Pixels::PartOf(surface_.Image(), p.rect);
      // The pixels are put back into the surface's own copy.
      if (!p.rect.isEmpty()) surface_.OwnPixels();
      break;
  }
  // Unpacking and rebuilding the judgement can run out of memory, so both happen before the level
  // leaves from. A throw up to here leaves both lists intact.
  const QImage part = UnpackedPart(*from.back());
  std::shared_ptr<const RunJudgement> judgement = JudgementOf(*from.back());
  try {
    std::unique_ptr<State> target = std::move(from.back());
    from.pop_back();
    Restore(*target, part, std::move(judgement));
    into.push_back(std::move(present));
    KeepBudget();
  } catch (...) {
    // Half put back: the levels no longer fit the present.
    Clear();
    throw;
  }
}

// Gives a null image for the other kinds and for an empty part; Restore uses the image under the
// same condition.
QImage History::UnpackedPart(const State& state) {
  const Pixels& p = state.pixels;
  return p.kind == Pixels::Kind::Part && !p.rect.isEmpty() ? p.Unpacked() : QImage();
}

std::shared_ptr<const RunJudgement> History::JudgementOf(const State& state) {
  return state.judgement ? RestoreJudgement(*state.judgement) : nullptr;
}

void History::Restore(const State& target, const QImage& part,
                      std::shared_ptr<const RunJudgement> judgement) {
  const Pixels& p = target.pixels;
  PutBack(ws_.pinn, *target.pinn);
  PutBack(ws_.pcur, *target.pcur);
  PutBack(ws_.pout, *target.pout);
  PutBack(ws_.indexes, *target.indexes);
  ws_.kernel = target.kernel;
  ws_.nPoints = target.nPoints;
  ws_.nCount = target.nCount;
  ws_.dataFileName = target.dataFileName;
  ws_.dataFileExt = target.dataFileExt;
  rng_.randSeed = target.randSeed;
  if (p.kind == Pixels::Kind::Whole) surface_.AssignImage(p.image);
  if (p.kind == Pixels::Kind::Part && !p.rect.isEmpty())
    surface_.PutImage(p.rect.x(), p.rect.y(), part);
  surface_.SetPen(target.penColor, target.penWidth);
  if (target.brushClear) {
    surface_.SetBrushClear();
  } else {
    surface_.SetBrushColor(target.brushColor);
  }
  // The pen position is put back as well, since a later LineTo starts from it.
  surface_.MoveTo(target.penPos.x, target.penPos.y);
  if (judge_ != nullptr) {
    judge_->Set(std::move(judgement));
    judge_->source = target.source;
  }
  ViewState view = target.view;
  view.vertices = SplitLines(*target.vertices);
  host_.RestoreView(view);
}

void History::KeepBudget() {
  long long bytes = PixelBytes();
  // Oldest first: an undo level's pixels are made from the next newer
  // level's, so only a run of the oldest levels may lose them.
  for (auto& level : undo_) {
    if (bytes <= pixelBudget_) return;
    // The size has to be subtracted before the pixels are replaced on the next line. With a budget
    // of 100 and levels of 60, 30 and 40, the total of 130 falls to 70 after the first, and the
    // other two keep theirs.
    bytes -= level->pixels.Bytes();
    level->pixels = Pixels{};
  }
  // Reached once no undo level has pixels left. The front of redo_ is the step furthest from the
  // present, so the next redo loses its pixels last.
  for (auto& level : redo_) {
    if (bytes <= pixelBudget_) return;
    bytes -= level->pixels.Bytes();
    level->pixels = Pixels{};
  }
}

void History::Clear() {
  undo_.clear();
  redo_.clear();
  open_.reset();
}

// The open level is not counted; its picture comes under the budget once End has made it a level.
long long History::PixelBytes() const {
  long long bytes = 0;
  for (const auto& level : undo_) bytes += level->pixels.Bytes();
  for (const auto& level : redo_) bytes += level->pixels.Bytes();
  return bytes;
}

int History::LevelsWithoutPixels() const {
  int n = 0;
  for (const auto& level : undo_) n += level->pixels.kind == Pixels::Kind::Dropped;
  for (const auto& level : redo_) n += level->pixels.kind == Pixels::Kind::Dropped;
  return n;
}

// The smallest rectangle holding every differing pixel, or both images' areas united when their
// sizes differ. Differences at (3, 2) and (6, 5) give top 2, bottom 5, left 3 and right 6, a 4 by
// 4 rectangle.
QRect History::DifferingRect(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.rect() | b.rect();
  // In one common 32-bit format a pixel is one QRgb, so rows can be compared as bytes and pixels
  // as values.
  const QImage ca =
      a.format() == QImage::Format_RGB32 ? a : a.convertToFormat(QImage::Format_RGB32);
  const QImage cb =
      b.format() == QImage::Format_RGB32 ? b : b.convertToFormat(QImage::Format_RGB32);
  const int w = ca.width();
  const int h = ca.height();
  const size_t rowBytes = static_cast<size_t>(w) * sizeof(QRgb);
  auto row = [](const QImage& im, int y) {
    return reinterpret_cast<const QRgb*>(im.constScanLine(y));
  };
  auto same = [&](int y) { return std::memcmp(row(ca, y), row(cb, y), rowBytes) == 0; };
  int top = 0;
  while (top < h && same(top)) ++top;
  if (top == h) return QRect();
  // Row top is known to differ, so the upward scan can stop there without testing it again.
  int bottom = h - 1;
  while (bottom > top && same(bottom)) --bottom;
  // These start outside the image so that the first differing row sets both. Later rows are
  // scanned only in the columns outside the bounds found so far.
  int left = w;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    if (same(y)) continue;
    const QRgb* pa = row(ca, y);
    const QRgb* pb = row(cb, y);
    int x = 0;
    while (x < left && pa[x] == pb[x]) ++x;
    left = std::min(left, x);
    int r = w - 1;
    while (r > right && pa[r] == pb[r]) --r;
    right = std::max(right, r);
  }
  // Both corners are inclusive, so left 3 and right 6 make a width of 4.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

long long History::Bytes() const {
  std::set<const void*> seen;  // shared parts, counted once
  // Gives the size the first time an address is seen and 0 afterwards or for null, so an array
  // shared by ten levels counts once.
  const auto once = [&](const void* p, long long bytes) {
    return p != nullptr && seen.insert(p).second ? bytes : 0;
  };
  long long bytes = 0;
  for (const auto* levels : {&undo_, &redo_}) {
    for (const auto& level : *levels) {
      const State& s = *level;
      for (const Points& p : {s.pinn, s.pcur, s.pout})
        bytes += once(
            p.get(),
            p ? static_cast<long long>(p->capacity()) * static_cast<long long>(sizeof(TPoint)) : 0);
      bytes +=
          once(s.indexes.get(),
               s.indexes ? static_cast<long long>(s.indexes->capacity() * sizeof(int32_t)) : 0);
      // The kernel is copied into each level rather than shared, so it is added every time.
      bytes += static_cast<long long>(s.kernel.capacity() * sizeof(double));
      bytes +=
          once(s.vertices.get(), s.vertices ? static_cast<long long>(s.vertices->capacity()) : 0);
      bytes += s.pixels.HeldBytes();
      if (s.judgement) {
        const KeptJudgement& j = *s.judgement;
        bytes += once(&j, j.input.Bytes() + j.result.Bytes());
        for (const SharedPoints& p : {j.input.points, j.result.points, j.original})
          if (p)
            bytes += once(p.get(), static_cast<long long>(p->capacity()) *
                                       static_cast<long long>(sizeof(TPoint)));
      }
    }
  }
  return bytes;
}

History::Pixels History::Pixels::PartOf(const QImage& image, const QRect& rect) {
  Pixels p;
  p.kind = Kind::Part;
  p.rect = rect;
  // An empty rectangle is a valid part meaning that no pixels change; StepTo asks for one with a
  // null image.
  if (rect.isEmpty()) return p;
  const QImage part = image.copy(rect);
  if (part.isNull()) throw std::bad_alloc();  // the copy found no memory
  // The fastest level: a press's changes compress well at any level.
  p.packed = qCompress(part.constBits(), part.sizeInBytes(), 1);
  if (p.packed.isEmpty()) throw std::bad_alloc();
  // Unpacked needs the format to rebuild an image with the same row layout, as the packed bytes
  // include any row padding.
  p.format = part.format();
  p.unpackedBytes = part.sizeInBytes();
  return p;
}

QImage History::Pixels::Unpacked() const {
  const QByteArray bytes = qUncompress(packed);
  QImage image(rect.size(), format);
  // A failed decompression gives an empty array, so the length test catches it along with a failed
  // image allocation. It also keeps the copy below within the image.
  if (image.isNull() || bytes.size() != image.sizeInBytes()) throw std::bad_alloc();
  std::memcpy(image.bits(), bytes.constData(), static_cast<size_t>(bytes.size()));
  return image;
}

}  // namespace pelorin
