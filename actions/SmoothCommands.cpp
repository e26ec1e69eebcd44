// SmoothFIR and SmoothFFT: smoothing without changing the point count. Neither
// pumps events, so the settings cannot change while they run. They differ in
// what they show: SmoothFIR sets info 2 to the count it smoothed and commits
// that count; SmoothFFT shows the spectrum statistics in info 4, leaves info
// 2 alone and commits nCount as it stands (equal to nPoints after the check).

#include <string>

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

namespace commands {

// A circular FIR window of KernelParam points (at most nPoints).
void SmoothFIR(CommandFrame& f) {
  Workspace& ws = f.ws();
  if (!f.BeginAlgorithmRun(false)) return;

  const int N = ws.nPoints;
  const int window = f.Spin(SpinSetting::KernelParam);
  const int M = FirWindowLength(window, N);
  const bool debug = f.DebugDown();
  if (debug) {
    f.Log(kSlashLine);
    f.Log("N: " + FormatD(N) + ", M: " + FormatD(M));
    f.Log(kSlashLine);
  }
  f.TimeAlgorithm([&] { ws.kernel = BuildKernel(M); });
  if (debug) {
    for (const double w : ws.kernel) f.Log(FormatFixed(w, 10, 8));
  }
  f.TimeAlgorithm([&] { Convolve(ws.pcur.data(), N, ws.kernel, ws.pout.data()); });

  f.Draw(ws.pout.data(), N, ws.pout[0], [&f, debug](int i, const TPoint& p) {
    if (debug) f.Log(IndexedPointLine("pout", i, p));
  });

  f.SetInfo(LabelId::Info2, "nCount: " + FormatD(N));
  f.EndAlgorithmRun(ws.pout.data(), N, CommandFrame::NoteOf(SpinSetting::KernelParam, window));
}

// The direct transform, coefficients weaker than FilterThresh removed, and
// the inverse.
void SmoothFFT(CommandFrame& f) {
  Workspace& ws = f.ws();
  if (!f.BeginAlgorithmRun(false)) return;

  const int N = ws.nPoints;
  const int filterThresh = f.Spin(SpinSetting::FilterThresh);
  const double threshold = filterThresh;
  const bool debug = f.DebugDown();

  // The spectra live for this run only.
  SpectrumBuffers spectra;
  CoefficientHook onCoefficient;
  if (debug) {
    onCoefficient = [&f](int j, const TComplexRec& c) { f.Log(ComplexLine("xout", j, c)); };
  }
  const SpectrumStats stats = f.TimeAlgorithm([&] {
    return SmoothSpectrum(ws.pcur.data(), N, threshold, ws.pout.data(), spectra, onCoefficient);
  });
  f.SetInfo(LabelId::Info4, "avg: " + FormatF(stats.avg) + "; mx: " + FormatF(stats.mx));
  if (debug) {
    for (int j = 0; j < N; ++j) f.Log(ComplexLine("xtmp", j, spectra.xtmp[j]));
  }
  spectra = SpectrumBuffers();

  f.Draw(ws.pout.data(), N, ws.pout[0], [&f, debug](int j, const TPoint& p) {
    if (debug) f.Log(IndexedPointLine("pout", j, p));
  });

  f.EndAlgorithmRun(ws.pout.data(), ws.nCount,
                    CommandFrame::NoteOf(SpinSetting::FilterThresh, filterThresh));
}

}  // namespace commands

}  // namespace pelorin
