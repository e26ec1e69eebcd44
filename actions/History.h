#pragma once
// Undo and redo over the user's presses. A level is the whole state before
// a press that changed something (a command, a file load, Clear, a stroke):
// the workspace (buffers, counters, the file name), the generator, the
// surface's pixels, pen, brush and position, and what the window shows of
// the results (ViewState: the labels, the vertices list, the point-count and
// seed boxes), and the last run's judgement. One press is one level, however many steps it made
// inside (SmartDecimation repeating itself, InitRandom drawing through ResetPoints). The generator
// is part of a level, so that a command pressed again after an undo draws exactly what it drew
// before (its random colours). The debug log, the colour probe and the files written are not: undo
// writes no file.
//
// Cost of a level: the buffers are kept up to their last entry that is not
// (0, 0) (8 bytes an entry; the rest of a buffer is zero) and shared with
// the neighbouring level when equal; the vertices list as its text; the
// last run's judgement as a KeptJudgement (its points shared with those
// buffers, its segments rebuilt on undo), shared by levels with the same
// judgement; the pixels as the bounding rectangle of what the press changed,
// compressed, or the whole surface when the press changed its size. About
// 0.5 MB a level at 32768 points on the default surface (the memory test in
// tests/actions/test_history.cpp). All kept pixels together, counted
// uncompressed, stay within a budget: the oldest levels' pixels are dropped
// first. Undoing to a level whose pixels were dropped puts back
// everything else, and the surface keeps the picture of the nearest newer
// level that still has its pixels.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QRect>

#include "actions/ActionHost.h"
#include "actions/KeptJudgement.h"
#include "actions/RunJudge.h"
#include "core/Point.h"
#include "core/Random.h"
#include "core/Workspace.h"
#include "render/DrawSurface.h"

namespace pelorin {

class History {
 public:
  // The levels that can be undone at most.
  static constexpr int kLevels = 32;
  // Bytes of pixels all levels keep together at most: a 40 M-pixel picture
  // (160 MB) once, or 256 whole 500 x 500 surfaces.
  static constexpr long long kPixelBudget = 256LL * 1024 * 1024;

  // judge, when given: the last run's judgement (what the overlay shows) and
  // the input's source are part of every level too.
  History(Workspace& ws, RandomSource& rng, DrawSurface& surface, ActionHost& host,
          long long pixelBudget = kPixelBudget, RunJudge* judge = nullptr);

  // Before a press: the present state becomes the open level (a level still
  // open is ended first). Costs no pixel copy until the press draws.
  void Begin();
  // After a press: a press that changed nothing leaves no level (and keeps
  // the redo levels); otherwise the level is kept and the redo levels go.
  // Never throws: without the memory for the pixels the press changed, the
  // level and every older one keep all but their picture; without the
  // memory for the level itself, the history is emptied.
  void End() noexcept;

  // After a press that ran out of memory: the state before it is put back
  // (its picture too, when the level kept it, which a picture within the
  // budget always is) and the levels stay as they were before the press.
  // Without an open level it does nothing.
  void Abandon();

  // Steps back to the newest level / forward again; false when there is
  // none. The present state becomes the other direction's nearest level.
  // Without the memory for the present's pixels (or the surface's own copy
  // of its picture), std::bad_alloc, and nothing has changed.
  // The window's cursor and stop flag are left to the caller.
  bool Undo();
  bool Redo();
  int UndoLevels() const { return static_cast<int>(undo_.size()); }
  int RedoLevels() const { return static_cast<int>(redo_.size()); }
  // Forgets every level (start-up, close).
  void Clear();

  // Bytes of pixels the levels keep, counted as the surface holds them (the
  // budget's measure; a level holds them compressed).
  long long PixelBytes() const;
  // Bytes of everything the levels keep (what is shared between levels
  // counted once; the level objects' fixed parts left out).
  long long Bytes() const;
  // Levels (undo and redo) whose pixels were dropped.
  int LevelsWithoutPixels() const;

  // The smallest rectangle outside which two images of the same size have
  // the same pixels (empty when they are equal).
  static QRect DifferingRect(const QImage& a, const QImage& b);

 private:
  // How a level's pixels are made from those of its neighbour towards the
  // present (the next newer level for an undo level, the next older one for
  // a redo level; the surface itself for the nearest ones).
  struct Pixels {
    enum class Kind {
      Dropped,  // not kept: the neighbour's picture stays
      Whole,    // image is the whole surface (another size than the neighbour's)
      Part,     // image holds the pixels of rect; the rest is the neighbour's
    };
    Kind kind = Kind::Dropped;
    QImage image;  // Whole
    QRect rect;    // Part
    // Part: the pixels of rect, compressed (a press changes a few lines
    // across a plain background), and their format and size unpacked.
    QByteArray packed;
    QImage::Format format = QImage::Format_Invalid;
    long long unpackedBytes = 0;
    // What the budget counts: the pixels as the surface holds them.
    long long Bytes() const {
      return kind == Kind::Whole ? image.sizeInBytes() : kind == Kind::Part ? unpackedBytes : 0;
    }
    // What the level holds.
    long long HeldBytes() const {
      return kind == Kind::Whole ? image.sizeInBytes() : kind == Kind::Part ? packed.size() : 0;
    }
    // The pixels of rect in image, packed; nothing for an empty rect.
    static Pixels PartOf(const QImage& image, const QRect& rect);
    // A Part's pixels back.
    QImage Unpacked() const;
    static Pixels WholeOf(const QImage& image) {
      Pixels p;
      p.kind = Kind::Whole;
      p.image = image;
      return p;
    }
  };
  using Points = std::shared_ptr<const std::vector<TPoint>>;
  struct State {
    Points pinn, pcur, pout;
    std::shared_ptr<const std::vector<int32_t>> indexes;
    std::vector<double> kernel;
    int32_t nPoints = 0;
    int32_t nCount = 0;
    std::string dataFileName;
    std::string dataFileExt;
    uint32_t randSeed = 0;
    TColor penColor = 0;
    int penWidth = 1;
    TColor brushColor = 0;
    bool brushClear = false;
    TPoint penPos;
    std::shared_ptr<const KeptJudgement> judgement;
    RunSource source;
    ViewState view;  // its vertices list kept apart, as text
    std::shared_ptr<const std::string> vertices;
    Pixels pixels;
  };

  // The present state; its buffers shared with like's where equal.
  std::unique_ptr<State> Capture(const State* like) const;
  bool SameAsPresent(const State& state) const;
  // Puts state's workspace, surface and view in place of the present's.
  // What needs memory is made first, so that running short
  // changes nothing: its pixels unpacked (UnpackedPart) and its judgement
  // (JudgementOf, rebuilt unless it still lives).
  void Restore(const State& target, const QImage& part,
               std::shared_ptr<const RunJudgement> judgement);
  static QImage UnpackedPart(const State& state);
  static std::shared_ptr<const RunJudgement> JudgementOf(const State& state);
  // Puts state in place of the present, after keeping the present as the
  // first level of the other direction (into).
  void StepTo(std::deque<std::unique_ptr<State>>& from, std::deque<std::unique_ptr<State>>& into);
  // Drops the farthest levels' pixels until the budget holds.
  void KeepBudget();

  Workspace& ws_;
  RandomSource& rng_;
  DrawSurface& surface_;
  ActionHost& host_;
  long long pixelBudget_;
  RunJudge* judge_;
  // Nearest to the present last.
  std::deque<std::unique_ptr<State>> undo_;
  std::deque<std::unique_ptr<State>> redo_;
  // The state before the press that runs; its pixels are the whole surface
  // as it was (shared with the surface until the press draws).
  std::unique_ptr<State> open_;
};

}  // namespace pelorin
