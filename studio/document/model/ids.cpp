/*
 * Produces random version 4 UUID strings, with or without the local prefix, and ISO 8601 UTC time
 * stamps from a millisecond count; randomness and time both come from the caller.
 */
#include "studio/document/model/ids.h"

#include <chrono>
#include <cstdio>

namespace corvane::model {
namespace {

// Appends the lowest `digits` hex digits of bits, most significant first, ignoring higher bits, so
// append_hex(out, 0x12345, 4) appends "2345".
void append_hex(std::string& out, std::uint64_t bits, int digits) {
  static constexpr char HEX[] = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out += HEX[(bits >> (4 * i)) & 0xF];
}

}  // namespace

std::string new_id(const RandomSource& random) {
  // Clears bits 12..15 and sets them to 4; they print as the first digit of the third group, which
  // gives its leading '4'.
  const std::uint64_t high = (random() & ~0xF000ull) | 0x4000ull;                      // version 4
  // Forces the top two bits to binary 10, so the fourth group starts with 8, 9, a or b.
  const std::uint64_t low = (random() & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 10
  std::string id;
  id.reserve(36);
  // The groups take 8, 4, 4, 4 and 12 digits from the two words, which with four dashes fill the
  // 36 reserved characters.
  append_hex(id, high >> 32, 8);
  id += '-';
  append_hex(id, high >> 16, 4);
  id += '-';
  append_hex(id, high, 4);
  id += '-';
  append_hex(id, low >> 48, 4);
  id += '-';
  append_hex(id, low, 12);
  return id;
}

std::string new_local_id(const RandomSource& random) { return std::string(kLocalPrefix) + new_id(random); }

std::string iso_time(std::int64_t milliseconds) {
  using namespace std::chrono;
  const sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds(milliseconds)};
  // Flooring to days keeps negative counts on the earlier day, so the remainder always lies within
  // one day; 0 gives "1970-01-01T00:00:00.000Z".
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

}  // namespace corvane::model
