/*
 * Turns a run's two kinds of starting point into the same BatchInput. A ring goes from its typed
 * text through ParseRingSpec, which checks the numbers, to RingInput, which generates the points.
 * A points file goes through ReadPointsInput, which reads the whole text and then parses it line
 * by line. Wrong ring text leaves as std::invalid_argument and a bad file as std::runtime_error,
 * so no half-filled input is returned.
 */
#include "cli/BatchInput.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "actions/Format.h"
#include "actions/Settings.h"
#include "core/Ring.h"
#include "io/IntegerSyntax.h"
#include "io/PointsText.h"
#include "render/DrawSurface.h"

namespace pelorin {

// RingPoints is given no centre, so this match of the two constants is checked at compile time.
static_assert(kRingCentre == DrawSurface::kAreaSize / 2, "the ring lies where the window puts it");

namespace {

// One value of a --ring argument, within its box's range.
int BoxValue(std::string_view text, SpinSetting box) {
  const SpinBox& b = SpinBoxOf(box);
  const std::optional<int32_t> v = TryParseInt(text);
  if (!v)
    throw std::invalid_argument("the ring's " + std::string(b.name) + " \"" + std::string(text) +
                                "\" is not an integer");
  // Both limits are allowed values. The message takes them from the same box as the check, so the
  // two cannot drift apart.
  if (*v < b.min || *v > b.max)
    throw std::invalid_argument("the ring's " + std::string(b.name) + " " + std::to_string(*v) +
                                " lies outside " + std::to_string(b.min) + " .. " +
                                std::to_string(b.max));
  return *v;
}

}  // namespace

RingSpec ParseRingSpec(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  // Empty fields are kept so that the count below sees them: "1,,3,4" gives four parts and fails
  // on the empty second one, while "1,2,3,4," gives five and fails on the count.
  for (;;) {
    const size_t comma = text.find(',', begin);
    parts.push_back(text.substr(begin, comma == std::string_view::npos ? comma : comma - begin));
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  if (parts.size() != 4)
    throw std::invalid_argument("--ring takes SEED,N,R,RR (four integers), got \"" +
                                std::string(text) + "\"");
  // The seed has no box, so any 32-bit integer is taken.
  const std::optional<int32_t> seed = TryParseInt(parts[0]);
  if (!seed)
    throw std::invalid_argument("the ring's seed \"" + std::string(parts[0]) +
                                "\" is not an integer");
  // Braces evaluate from left to right, so with several bad values the message names the first of
  // N, R and RR.
  return RingSpec{*seed, BoxValue(parts[1], SpinSetting::NumPoints),
                  BoxValue(parts[2], SpinSetting::BLRadius),
                  BoxValue(parts[3], SpinSetting::RndRange)};
}

std::string RingName(const RingSpec& ring) {
  return "ring " + FormatD(ring.seed) + "," + FormatD(ring.n) + "," + FormatD(ring.r) + "," +
         FormatD(ring.rr);
}

// Also called on its own, before the points are made, to plan the output paths; RingInput uses it
// too, so both stems agree.
std::string RingStem(const RingSpec& ring) {
  return "ring-" + FormatD(ring.seed) + "-" + FormatD(ring.n) + "-" + FormatD(ring.r) + "-" +
         FormatD(ring.rr);
}

// Checks no ranges itself: a spec that did not come from ParseRingSpec must already keep them.
BatchInput RingInput(const RingSpec& ring) {
  BatchInput input;
  input.name = RingName(ring);
  input.stem = RingStem(ring);
  input.source = RunSource{.kind = RunSource::Kind::Ring,
                           .ringN = ring.n,
                           .ringR = ring.r,
                           .ringRr = ring.rr,
                           .pointsFile = {}};
  input.seedText = FormatD(ring.seed);
  input.items = RingPoints(ring.seed, ring.n, ring.r, ring.rr);
  return input;
}

BatchInput ReadPointsInput(const std::string& path, NumberRule rule) {
  // Always throws, so the code after a call may rely on the condition it tested, as with the
  // dereference of text below.
  auto fail = [&path](const std::string& what) { throw std::runtime_error(path + ": " + what); };
  // With an error code exists() does not throw, so the failure gets the path in front like the
  // others.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) fail("no such file");
  std::optional<std::string> text;
  try {
    text = ReadTextFile(path);
  } catch (const std::exception& e) {
    fail(e.what());
  }
  if (!text)
    fail("larger than " + std::to_string(kMaxPointsFileBytes) + " bytes, the most a points file " +
         "may hold");

  BatchInput input;
  input.name = path;
  input.stem = std::filesystem::path(path).stem().string();
  input.source = RunSource{
      .kind = RunSource::Kind::PointsFile, .ringN = 0, .ringR = 0, .ringRr = 0, .pointsFile = path};
  // Line by line over the whole text, so the numbers in messages are the
  // lines an editor shows; the window trims the text first, which removes
  // only blank lines and blanks a line's own trimming removes too.
  LineReader lines(*text);
  std::string_view line;
  // The count advances on skipped lines too, because continue still runs the loop's increment.
  for (int number = 1; lines.Next(&line); ++number) {
    const std::optional<TPoint> item = ParseLine(line);
    if (!item) continue;
    // Tested before the item is added: the item numbered kCapacity is still accepted and the next
    // one refused. It also comes before the number check, so a bad number on that line is reported
    // as one item too many.
    if (input.items.size() == static_cast<size_t>(kCapacity))
      fail("line " + std::to_string(number) + ": more than " + std::to_string(kCapacity) +
           " items, the most that fit");
    if (rule == NumberRule::Strict) {
      // The fields are looked at again as text, because the parsed item no longer tells a typed 0
      // from an unreadable number. x is tested before y, so a line with both wrong names x.
      if (const std::optional<PointFields> fields = PointFieldsOf(line)) {
        for (const auto& [name, field] : {std::pair{"x", fields->x}, std::pair{"y", fields->y}}) {
          if (!TryParseInt(field))
            fail("line " + std::to_string(number) + ": " + name + " \"" + std::string(field) +
                 "\" is not an integer (the window would read 0; --lenient reads it so)");
        }
      }
    }
    input.items.push_back(*item);
  }
  return input;
}

}  // namespace pelorin
