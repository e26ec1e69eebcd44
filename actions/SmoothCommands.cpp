// SmoothFIR and SmoothFFT: smoothing without changing the point count. Neither
// pumps events, so the settings cannot change while they run.

#include <string>

#include "actions/FileNames.h"
#include "actions/Format.h"
#include "actions/Frame.h"
#include "core/Fir.h"
#include "core/FourierSmoother.h"

namespace pelorin {

namespace {

const std::string kSlashLine(37, '/');

std::string ComplexLine(const char* name, int j, const TComplexRec& c) {
  return std::string(name) + "[" + FormatD(j) + "]: " + FormatFixed(c.re, 4) + " + " +
         FormatFixed(c.im, 4) + " (" + FormatFixed(c.mag, 4) + ", " + FormatFixed(c.phase, 4) + ")";
}

}  // namespace

void Program::DoSmoothFIR() {
  BeginAction(true);
  ClearSurface();
  if (!RequireThree(false)) return;

  const int N = ws_.nPoints;
  const int M = FirWindowLength(Spin(SpinSetting::KernelParam), N);
  const bool debug = DebugDown();
  if (debug) {
    Log(kSlashLine);
    Log("N: " + FormatD(N) + ", M: " + FormatD(M));
    Log(kSlashLine);
  }
  ws_.kernel = BuildKernel(M);
  if (debug) {
    for (const double w : ws_.kernel) Log(FormatFixed(w, 10, 8));
  }
  Convolve(ws_.pcur.data(), N, ws_.kernel, ws_.pout.data());

  SetSmootherPen();
  CommandHooks hooks(*this, [this, debug](int i, const TPoint& p) {
    if (debug) Log(IndexedPointLine("pout", i, p));
  });
  RenderPolyline(surface_, rng_, ws_.pout.data(), N, RenderKind::SmoothFIR, ws_.pout[0], hooks);

  SetInfo(LabelId::Info2, "nCount: " + FormatD(N));
  CommitResult(ws_.pout.data(), N);
  SaveOutputs(SeedSnapshotName("zzzSmoothFIR-", host_.SeedText()));
  EndAction();
}

void Program::DoSmoothFFT() {
  BeginAction(true);
  ClearSurface();
  if (!RequireThree(false)) return;

  const int N = ws_.nPoints;
  const double threshold = Spin(SpinSetting::FilterThresh);
  const bool debug = DebugDown();

  // The spectra live for this run only.
  SpectrumBuffers spectra;
  CoefficientHook onCoefficient;
  if (debug) {
    onCoefficient = [this](int j, const TComplexRec& c) { Log(ComplexLine("xout", j, c)); };
  }
  const SpectrumStats stats =
      SmoothSpectrum(ws_.pcur.data(), N, threshold, ws_.pout.data(), spectra, onCoefficient);
  SetInfo(LabelId::Info4, "avg: " + FormatF(stats.avg) + "; mx: " + FormatF(stats.mx));
  if (debug) {
    for (int j = 0; j < N; ++j) Log(ComplexLine("xtmp", j, spectra.xtmp[j]));
  }
  spectra = SpectrumBuffers();

  SetSmootherPen();
  CommandHooks hooks(*this, [this, debug](int j, const TPoint& p) {
    if (debug) Log(IndexedPointLine("pout", j, p));
  });
  RenderPolyline(surface_, rng_, ws_.pout.data(), N, RenderKind::SmoothFFT, ws_.pout[0], hooks);

  CommitResult(ws_.pout.data(), ws_.nCount);
  SaveOutputs(SeedSnapshotName("zzzSmoothFFT-", host_.SeedText()));
  EndAction();
}

}  // namespace pelorin
