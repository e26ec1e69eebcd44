/*
 * Checks that a run's judgement can be kept in a smaller form and rebuilt equal to the original
 * once that is gone. KeepJudgement takes the live judgement and a list of point buffers it may
 * share, and RestoreJudgement turns the kept form back into a full one. The tests compare the
 * rebuilt curves part by part, look at when points are shared instead of copied, and check that Is
 * recognises its own judgement and no other.
 */
#include "actions/KeptJudgement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pelorin {
namespace {

using Items = std::vector<TPoint>;
constexpr TPoint S = kSeparator;

void ExpectSameCurve(const DrawnCurve& a, const DrawnCurve& b, const std::string& what) {
  EXPECT_EQ(a.vertices, b.vertices) << what << ": vertices";
  EXPECT_EQ(a.strokeStarts, b.strokeStarts) << what << ": stroke starts";
  // Stops here when the sizes differ, because the loop indexes both vectors by the size of the
  // first. ASSERT leaves only this helper, so the calling test carries on.
  ASSERT_EQ(a.segments.size(), b.segments.size()) << what << ": segments";
  for (size_t i = 0; i < a.segments.size(); ++i) {
    const CurveSegment &s = a.segments[i], &t = b.segments[i];
    EXPECT_TRUE(s.a == t.a && s.b == t.b && s.va == t.va && s.vb == t.vb)
        << what << ": segment " << i;
  }
  EXPECT_EQ(a.lonePoints, b.lonePoints) << what << ": lone points";
  EXPECT_EQ(a.closed, b.closed) << what << ": closed";
}

// A judgement kept, its original gone, and rebuilt: both curves equal the
// originals in every part, for curves of every shape the commands draw.
TEST(KeptJudgement, ARebuiltJudgementEqualsTheOriginal) {
  // The fault text names what has gone wrong when a row fails, not what is expected.
  struct Row {
    const char* fault;
    Items items;
    // The first flag tells whether a separator lifts the pen or is drawn as a point, the second
    // whether the curve is closed, and the point is where the closing line ends. In the row {2,
    // 2}, S, {7, 7} the curve already ends at (7, 7), so that line has no length.
    DrawRule rule;
  };
  const Row rows[] = {
      {"a plain closed ring loses its closing line",
       {{0, 0}, {9, 0}, {9, 9}},
       {true, true, {0, 0}}},
      {"a pen lift is lost: two strokes become one",
       {{0, 0}, {5, 0}, S, {7, 7}, {8, 9}},
       {true, false, {}}},
      {"repeated and leading separators make empty strokes",
       {S, S, {1, 1}, {2, 2}, S, S, S, {4, 4}, {4, 5}, S},
       {true, true, {1, 1}}},
      {"a stroke of one point is no longer a lone point",
       {{3, 3}, S, {5, 5}, {6, 5}, S, {9, 9}, {9, 9}},
       {true, false, {}}},
      {"a separator drawn as a point by a smoother becomes a pen lift",
       {{0, 0}, {4, 0}, S, {4, 4}},
       {false, true, {0, 0}}},
      {"a zero-length closing line changes the lone points",
       {{2, 2}, S, {7, 7}},
       {true, true, {7, 7}}},
      {"repeats move the pen's position in vertices",
       {{1, 1}, {1, 1}, {3, 1}, {3, 1}},
       {true, true, {1, 1}}},
      {"an empty curve is rebuilt as something", {}, {true, true, {0, 0}}},
  };
  for (const Row& r : rows) {
    auto original = std::make_shared<RunJudgement>();
    original->input = BuildDrawnCurve(r.items, r.rule);
    original->inputRule = r.rule;
    const Items reversed(r.items.rbegin(), r.items.rend());
    // Reversing the items gives the result another shape than the input, so mixing up the two
    // curves would show.
    original->result = BuildDrawnCurve(reversed, r.rule);
    original->resultRule = r.rule;
    // Set by hand and not measured from the curves, so 7 comes back only if the measures
    // themselves are kept.
    original->measures.resultCrossings.crossings = 7;
    const RunJudgement copy = *original;
    // Moving leaves live as the sole owner. Another reference would keep the judgement alive after
    // the reset, and nothing would have to be rebuilt.
    std::shared_ptr<const RunJudgement> live = std::move(original);
    const std::shared_ptr<const KeptJudgement> kept = KeepJudgement(live, {});
    ASSERT_TRUE(kept->Is(live)) << r.fault;
    live.reset();  // the level alone holds the run now
    const std::shared_ptr<const RunJudgement> back = RestoreJudgement(*kept);
    ExpectSameCurve(back->input, copy.input, std::string(r.fault) + " (input)");
    ExpectSameCurve(back->result, copy.result, std::string(r.fault) + " (result)");
    EXPECT_EQ(back->measures.resultCrossings.crossings, 7) << r.fault;
    EXPECT_TRUE(kept->Is(back)) << r.fault << ": the rebuilt judgement is not the level's";
    // Compares pointers, not contents: while back is held, a second restore must hand out the same
    // object.
    EXPECT_EQ(RestoreJudgement(*kept), back) << r.fault << ": rebuilt twice";
  }
}

TEST(KeptJudgement, PointsAreSharedWithABufferThatHoldsThemAndCopiedOtherwise) {
  struct Row {
    const char* fault;
    Items buffer;
    bool shared;
  };
  const Items points = {{1, 2}, {3, 4}, {5, 6}};
  const Row rows[] = {
      {"a buffer that starts with the points is not shared",
       {{1, 2}, {3, 4}, {5, 6}, {0, 9}},
       true},
      {"a buffer shorter than the points is read past its end", {{1, 2}, {3, 4}}, false},
      {"a buffer that differs in one point is shared", {{1, 2}, {3, 5}, {5, 6}}, false},
  };
  for (const Row& r : rows) {
    auto j = std::make_shared<RunJudgement>();
    j->input = BuildDrawnCurve(points, {true, false, {}});
    const SharedPoints buffer = std::make_shared<const Items>(r.buffer);
    const std::shared_ptr<const KeptJudgement> kept = KeepJudgement(j, {buffer});
    // Pointer equality again: the kept points must be this very buffer, or a separate copy when
    // the buffer is too short or differs.
    EXPECT_EQ(kept->input.points == buffer, r.shared) << r.fault;
    // A shared buffer may be longer than the curve, so only the first count items belong to it. In
    // the first row the buffer has four points and count is 3, which leaves out (0, 9).
    EXPECT_EQ(Items(kept->input.points->begin(), kept->input.points->begin() + kept->input.count),
              points)
        << r.fault;
  }
}

TEST(KeptJudgement, IsNoOtherJudgement) {
  // Both judgements are default-made and equal in content, so Is can tell them apart only by
  // identity.
  auto a = std::make_shared<const RunJudgement>();
  auto b = std::make_shared<const RunJudgement>();
  const std::shared_ptr<const KeptJudgement> kept = KeepJudgement(a, {});
  EXPECT_TRUE(kept->Is(a));
  EXPECT_FALSE(kept->Is(b)) << "another run's judgement taken for the level's";
  EXPECT_FALSE(kept->Is(nullptr)) << "no judgement taken for the level's";
  // With no judgement to keep, the result is null and not an empty kept form.
  EXPECT_EQ(KeepJudgement(nullptr, {}), nullptr);
}

}  // namespace
}  // namespace pelorin
