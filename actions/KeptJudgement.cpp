#include "actions/KeptJudgement.h"

#include <algorithm>

namespace pelorin {

namespace {

KeptCurve KeepCurve(const DrawnCurve& curve, const DrawRule& rule,
                    const std::vector<SharedPoints>& holders) {
  KeptCurve k;
  k.count = static_cast<int32_t>(curve.vertices.size());
  k.strokeStarts = curve.strokeStarts;
  k.rule = rule;
  for (const SharedPoints& h : holders) {
    if (h && h->size() >= curve.vertices.size() &&
        std::equal(curve.vertices.begin(), curve.vertices.end(), h->begin())) {
      k.points = h;
      return k;
    }
  }
  k.points = std::make_shared<const std::vector<TPoint>>(curve.vertices);
  return k;
}

// The items that draw the kept curve by its rule: its vertices, a separator
// before each stroke but the first. Where separators are not honoured there
// is one stroke, and a separator among the vertices is an ordinary point.
DrawnCurve Rebuild(const KeptCurve& k) {
  std::vector<TPoint> items;
  items.reserve(static_cast<size_t>(k.count) + k.strokeStarts.size());
  size_t stroke = 1;
  for (int32_t v = 0; v < k.count; ++v) {
    if (stroke < k.strokeStarts.size() && k.strokeStarts[stroke] == v) {
      items.push_back(kSeparator);
      ++stroke;
    }
    items.push_back((*k.points)[static_cast<size_t>(v)]);
  }
  return BuildDrawnCurve(items, k.rule);
}

}  // namespace

KeptCurve KeepCurve(const DrawnCurve& curve, const DrawRule& rule) {
  return KeepCurve(curve, rule, {});
}

DrawnCurve RebuildCurve(const KeptCurve& kept) { return Rebuild(kept); }

long long KeptCurve::Bytes() const {
  return static_cast<long long>(strokeStarts.capacity()) * static_cast<long long>(sizeof(int32_t));
}

bool KeptJudgement::Is(const std::shared_ptr<const RunJudgement>& judgement) const {
  // The same owner even once it is gone: a weak pointer keeps its control
  // block, so no other judgement can share it.
  return judgement != nullptr && !live.owner_before(judgement) && !judgement.owner_before(live);
}

std::shared_ptr<const KeptJudgement> KeepJudgement(
    const std::shared_ptr<const RunJudgement>& judgement, std::vector<SharedPoints> holders) {
  if (!judgement) return nullptr;
  auto k = std::make_shared<KeptJudgement>();
  k->input = KeepCurve(judgement->input, judgement->inputRule, holders);
  holders.push_back(k->input.points);
  k->result = KeepCurve(judgement->result, judgement->resultRule, holders);
  k->measures = judgement->measures;
  k->original = judgement->original;
  k->againstOriginal = judgement->againstOriginal;
  k->live = judgement;
  return k;
}

std::shared_ptr<const RunJudgement> RestoreJudgement(const KeptJudgement& kept) {
  if (std::shared_ptr<const RunJudgement> live = kept.live.lock()) return live;
  auto j = std::make_shared<RunJudgement>();
  j->input = Rebuild(kept.input);
  j->result = Rebuild(kept.result);
  j->measures = kept.measures;
  j->original = kept.original;
  j->againstOriginal = kept.againstOriginal;
  j->inputRule = kept.input.rule;
  j->resultRule = kept.result.rule;
  std::shared_ptr<const RunJudgement> restored = std::move(j);
  kept.live = restored;
  return restored;
}

}  // namespace pelorin
