#pragma once
// The clock and the random source that engine commands fall back on when their caller gives none
// (tests give fixed ones).
#include <cstdint>

namespace corvane::commands {

// Milliseconds since the Unix epoch, from the system clock.
std::int64_t system_now_ms();
// 64 bits from the system's random device.
std::uint64_t system_random();

}  // namespace corvane::commands
