/*
 * Rounds lengths half up onto a decimal grid and writes them in fixed notation. NaN, infinity and
 * negative zero all become 0, so every writer produces the same readable text for a value.
 */
#include "studio/document/numbers.h"

#include <charconv>
#include <cmath>

namespace corvane {

// Uses floor(x + 0.5): -2.5 gives floor(-2.0) = -2, and 2.5 gives 3.
double round_half_up(double value) { return std::floor(value + 0.5); }

double round_to_micron(double value) { return round_half_up(value * 1000.0) / 1000.0; }

double written_number(double value) {
  const double rounded = std::isfinite(value) ? round_to_micron(value) : 0.0;
  // A huge finite value can overflow to infinity when scaled by 1000; that result is also written
  // as 0.
  return !std::isfinite(rounded) || rounded == 0.0 ? 0.0 : rounded;  // also turns -0 into 0
}

void append_number(std::string& out, double value) {
  const double rounded = written_number(value);
  char buffer[400];  // fixed form of the largest double is 309 digits
  // Fixed form without a precision gives the shortest digits that read back exactly, so 1.5 gives
  // "1.5" and 2 gives "2".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
  if (error != std::errc{}) {
    out += '0';
    return;
  }
  out.append(buffer, end);
}

double append_rounded(std::string& out, double value, int decimals) {
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  // Out-of-range decimals are clamped. With value 1.23456 and decimals 2, round_half_up(123.456)
  // is 123, so 1.23 is written.
  const double scale = kScales[decimals < 0 ? 0 : decimals > 6 ? 6 : decimals];
  double rounded = std::isfinite(value) ? round_half_up(value * scale) / scale : 0.0;
  if (!std::isfinite(rounded) || rounded == 0.0) rounded = 0.0;
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
  if (error != std::errc{}) {
    out += '0';
    // Returns 0 when the text fell back to "0", so the result always matches what was written.
    return 0.0;
  }
  out.append(buffer, end);
  return rounded;
}

std::string format_number(double value) {
  std::string text;
  append_number(text, value);
  return text;
}

}  // namespace corvane
