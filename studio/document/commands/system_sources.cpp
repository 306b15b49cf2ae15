/*
 * Reads the system clock as Unix milliseconds, and builds 64 random bits from two draws of
 * std::random_device.
 */
#include "studio/document/commands/system_sources.h"

#include <chrono>
#include <random>

namespace corvane::commands {

std::int64_t system_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::uint64_t system_random() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) | device();
}

}  // namespace corvane::commands
