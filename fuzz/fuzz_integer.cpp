// TryParseInt on arbitrary bytes: no crash, no undefined behaviour, and
// every accepted text means what an independent reading of its syntax
// (io/IntegerSyntax.h) says.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "io/IntegerSyntax.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A second, string-based reading of the syntax: the shape decides, then the
// value is compared as digit strings rather than by arithmetic.
std::optional<int32_t> Reference(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::string_view digits;
  bool hex = true;
  if (s.substr(0, 2) == "0x" || s.substr(0, 2) == "0X") {
    digits = s.substr(2);
  } else if (!s.empty() && (s.front() == '$' || s.front() == 'x' || s.front() == 'X')) {
    digits = s.substr(1);
  } else {
    hex = false;
    digits = s;
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (hex ? !IsHexDigit(c) : !IsDigit(c)) return std::nullopt;
  }
  if (hex) {
    if (digits.size() > 8) return std::nullopt;
    uint32_t v = static_cast<uint32_t>(std::strtoul(std::string(digits).c_str(), nullptr, 16));
    return static_cast<int32_t>(negative ? 0u - v : v);
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  const std::string_view limit = negative ? "2147483648" : "2147483647";
  if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
    return std::nullopt;
  const long long magnitude = std::strtoll(std::string(digits).c_str(), nullptr, 10);
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> value = pelorin::TryParseInt(text);

  Check(value == Reference(text), "agrees with the reference reading");
  Check(pelorin::ParseInt(text, 12345) == value.value_or(12345), "ParseInt uses the fallback");
  Check(pelorin::ParseInt(text, -1) == value.value_or(-1), "ParseInt uses the fallback (2)");

  // Leading spaces are skipped; nothing, not even a space, may follow.
  const std::string spaced = " " + std::string(text);
  Check(pelorin::TryParseInt(spaced) == value, "a leading space changes nothing");
  Check(!pelorin::TryParseInt(std::string(text) + " "), "a trailing space is refused");

  if (value) {
    Check(pelorin::TryParseInt(std::to_string(*value)) == value, "decimal form round-trips");
    char hex[16];
    std::snprintf(hex, sizeof hex, "$%X", static_cast<unsigned>(*value));
    Check(pelorin::TryParseInt(hex) == value, "hex form round-trips");
  }
  return 0;
}
