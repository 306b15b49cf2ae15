#pragma once
// New ids and time stamps of documents. Randomness and time are passed in, so the functions stay pure
// and tests can fix them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace corvane::model {

// 64 random bits per call; the host passes the system's secure random source.
using RandomSource = std::function<std::uint64_t()>;

// Ids of Studio projects kept on this device begin with this.
inline constexpr std::string_view kLocalPrefix = "local-";

// A random (version 4) UUID in lower-case hex, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string new_id(const RandomSource& random);
// kLocalPrefix followed by a random UUID.
std::string new_local_id(const RandomSource& random);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" for milliseconds since 1970-01-01 UTC.
std::string iso_time(std::int64_t milliseconds);

}  // namespace corvane::model
