#pragma once
// Zip archives: the one writer and reader the studio uses (cut-file bundles, Studio projects).
// The writer deflates through zlib; the reader counts the bytes it actually inflates, caps the number
// of entries, and never treats a member name as a path on disk.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::archive {

// A local date and time as a zip entry carries it (two-second resolution).
struct ZipTime {
  int year = 2026;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct ZipEntry {
  std::string name;   // "/"-separated member name, as stored
  std::string bytes;  // the member's content
  ZipTime modified;
};

// The whole archive, entries in the order given. Members are deflated, or stored when deflating
// does not make them smaller. Nothing when the entries do not fit a plain zip (a member of 4 GiB or
// more, 65,535 members or more), so a broken archive is never written.
std::optional<std::string> write_zip(std::span<const ZipEntry> entries);

struct ZipLimits {
  std::uint64_t max_total_bytes = 64ull * 1024 * 1024;  // inflated bytes over all members
  std::size_t max_entries = 10000;
  // The members the caller knows; the others are passed over unread. Empty: every member.
  std::function<bool(std::string_view name)> wanted;
};

enum class ZipProblem { not_a_zip, damaged, too_large, too_many_entries, unsupported };

struct ZipReadResult {
  std::vector<ZipEntry> entries;   // in central-directory order
  std::optional<ZipProblem> problem;
  explicit operator bool() const { return !problem.has_value(); }
};

// Reads every wanted member. Stops at the first problem: a member whose declared size would take the
// total past max_total_bytes is refused before it is inflated, and none is inflated past its declared
// size.
ZipReadResult read_zip(std::string_view archive, const ZipLimits& limits = {});

}  // namespace corvane::archive
