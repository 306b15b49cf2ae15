/*
 * Writes and reads plain zip archives in memory. write_zip lays out each member as a local header,
 * its name and its data, and collects the matching central records in a second buffer. That buffer
 * and the end record are appended only after the last member, so every offset they record is
 * already known. read_zip works the other way: it finds the end record from the back and walks the
 * central directory. For each wanted member it follows the recorded offset to the local header,
 * copies or inflates the data, and checks its size and CRC.
 */
#include "studio/document/archive/zip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace corvane::archive {
namespace {

// Record signatures; the reader compares each with the first four bytes of the record it expects.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
// General-purpose flag bit marking names as UTF-8, written into every header.
constexpr std::uint16_t kUtf8Names = 0x0800;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kVersion = 20;
constexpr std::size_t kEndRecordSize = 22;
// Largest 32-bit size or offset. The reader treats this value in such a field as a zip64 marker
// and refuses it, so the writer keeps every size and offset below it.
constexpr std::uint32_t kPlainLimit = 0xFFFFFFFFu;

void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so 0x12345678 becomes the bytes 78 56 34 12, the byte order of every zip field.
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// Hour goes in bits 11-15, minute in bits 5-10 and second/2 in bits 0-4. For 14:37:59 that is
// 14*2048 + 37*32 + 29 = 29885, which reads back as 58 seconds. Clamping keeps a field from
// spilling into its neighbour.
std::uint16_t dos_time(const ZipTime& t) {
  return static_cast<std::uint16_t>((std::clamp(t.hour, 0, 23) << 11) | (std::clamp(t.minute, 0, 59) << 5) |
                                    (std::clamp(t.second, 0, 59) / 2));
}

// The year since 1980 takes seven bits, so only 1980-2107 fits. 2026-01-01 gives 46*512 + 1*32 + 1
// = 23585.
std::uint16_t dos_date(const ZipTime& t) {
  return static_cast<std::uint16_t>(((std::clamp(t.year, 1980, 2107) - 1980) << 9) | (std::clamp(t.month, 1, 12) << 5) |
                                    std::clamp(t.day, 1, 31));
}

// Fed to zlib in pieces of at most 2^30 bytes so each length fits zlib's uInt argument.
std::uint32_t crc_of(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), chunk);
    done += chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

// Raw deflate (no zlib header), as zip members carry it. Nothing when zlib fails.
std::optional<std::string> deflate_raw(std::string_view bytes) {
  z_stream stream{};
  // Window bits of -15 select raw deflate with a 32 KiB window.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  // deflateBound gives the worst-case size, so the single Z_FINISH call can end the stream in one
  // step; any other status counts as failure.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// Little-endian reads that never go past the end of the archive.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  // Written as a subtraction so offset + size cannot overflow; has(size(), 0) is true.
  bool has(std::size_t offset, std::size_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }
  std::uint32_t u16(std::size_t offset) const {
    return static_cast<std::uint8_t>(bytes_[offset]) | (static_cast<std::uint8_t>(bytes_[offset + 1]) << 8);
  }
  std::uint32_t u32(std::size_t offset) const { return u16(offset) | (u16(offset + 2) << 16); }
  std::string_view slice(std::size_t offset, std::size_t size) const { return bytes_.substr(offset, size); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

// Undoes dos_time and dos_date: seconds come back doubled, and the other fields are taken from
// their bit fields without clamping.
ZipTime time_from_dos(std::uint32_t time, std::uint32_t date) {
  return ZipTime{static_cast<int>((date >> 9) + 1980), static_cast<int>((date >> 5) & 15), static_cast<int>(date & 31),
                 static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63), static_cast<int>((time & 31) * 2)};
}

// Inflates at most `budget` bytes; one byte more means the member is over the limit.
enum class InflateOutcome { ok, damaged, over_budget };

// Never asks zlib for more than one byte past the budget. With budget 100 and out empty, room is
// 101; if the stream yields 101 bytes, out exceeds the budget and inflating stops. out must not
// exceed the budget on entry, or room would wrap.
InflateOutcome inflate_raw(std::string_view packed, std::uint64_t budget, std::string& out) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return InflateOutcome::damaged;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  char buffer[64 * 1024];
  int status = Z_OK;
  InflateOutcome outcome = InflateOutcome::ok;
  while (status != Z_STREAM_END) {
    const std::uint64_t room = budget - out.size() + 1;  // one byte past the budget tells it is exceeded
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = static_cast<uInt>(std::min<std::uint64_t>(sizeof buffer, room));
    status = inflate(&stream, Z_NO_FLUSH);
    // Any status other than Z_OK or Z_STREAM_END counts as damaged, a stalled stream included.
    if (status != Z_OK && status != Z_STREAM_END) {
      outcome = InflateOutcome::damaged;
      break;
    }
    const std::size_t produced = static_cast<std::size_t>(reinterpret_cast<char*>(stream.next_out) - buffer);
    out.append(buffer, produced);
    if (out.size() > budget) {
      outcome = InflateOutcome::over_budget;
      break;
    }
    // Without this check the loop would spin forever on a truncated stream.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
      outcome = InflateOutcome::damaged;  // input ended before the stream did
      break;
    }
  }
  // Every path after a successful init reaches this call, so zlib's state is released.
  inflateEnd(&stream);
  return outcome;
}

}  // namespace

// Any failed check returns nothing, so a partial archive is never produced. Each member's offset
// is taken before its local header is written and then stored in its central record.
std::optional<std::string> write_zip(std::span<const ZipEntry> entries) {
  // Count fields hold 16 bits and the reader takes 0xFFFF as a zip64 marker.
  if (entries.size() >= 0xFFFF) return std::nullopt;
  std::string archive;
  std::string directory;
  for (const ZipEntry& entry : entries) {
    if (entry.bytes.size() >= kPlainLimit || entry.name.size() >= 0xFFFF) return std::nullopt;
    const std::uint32_t crc = crc_of(entry.bytes);
    std::optional<std::string> packed = deflate_raw(entry.bytes);
    // A member is stored unless deflate succeeded and came out strictly smaller; for example, 10
    // bytes that deflate to 12 are stored as they are.
    const bool deflated = packed && packed->size() < entry.bytes.size();
    const std::string_view data = deflated ? std::string_view(*packed) : std::string_view(entry.bytes);
    if (archive.size() >= kPlainLimit) return std::nullopt;
    const auto offset = static_cast<std::uint32_t>(archive.size());

    // Fields shared by the local header and the central record, from version needed through extra
    // length. The first size is that of the data actually written, the second the original size.
    auto header = [&](std::string& out) {
      put16(out, kVersion);
      put16(out, kUtf8Names);
      put16(out, deflated ? kDeflated : kStored);
      put16(out, dos_time(entry.modified));
      put16(out, dos_date(entry.modified));
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(data.size()));
      put32(out, static_cast<std::uint32_t>(entry.bytes.size()));
      put16(out, static_cast<std::uint32_t>(entry.name.size()));
      put16(out, 0);  // extra field
    };
    put32(archive, kLocalHeader);
    header(archive);
    archive += entry.name;
    archive += data;

    // The central record puts version made by before the shared fields, and the comment length,
    // disk, attributes and local offset after them.
    put32(directory, kCentralHeader);
    put16(directory, kVersion);  // made by
    header(directory);
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += entry.name;
  }
  // Both the directory offset and the end of the directory must fit 32 bits.
  if (archive.size() + directory.size() >= kPlainLimit) return std::nullopt;
  const auto directory_offset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  // The end record holds disk numbers 0, the entry count twice, the directory size and offset, and
  // an empty comment, 22 bytes in all.
  put32(archive, kEndOfDirectory);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<std::uint32_t>(entries.size()));
  put16(archive, static_cast<std::uint32_t>(entries.size()));
  put32(archive, static_cast<std::uint32_t>(directory.size()));
  put32(archive, directory_offset);
  put16(archive, 0);  // comment
  return archive;
}

// Fails with no entries at all, so a caller never gets part of an archive. Members refused by
// wanted are skipped without reading their local header or data.
ZipReadResult read_zip(std::string_view archive, const ZipLimits& limits) {
  const Reader in(archive);
  auto fail = [](ZipProblem problem) { return ZipReadResult{{}, problem}; };
  if (archive.size() < kEndRecordSize || in.u32(0) != kLocalHeader) {
    // An empty archive is only its end record.
    if (!(archive.size() == kEndRecordSize && in.u32(0) == kEndOfDirectory)) return fail(ZipProblem::not_a_zip);
  }

  // The end record sits in the last 22 bytes plus a comment of at most 65,535.
  std::size_t end = std::string_view::npos;
  // This is the lowest start the end record can have. For a 100-byte archive it is 0, and the scan
  // begins at 78.
  const std::size_t lowest = archive.size() > kEndRecordSize + 0xFFFF ? archive.size() - kEndRecordSize - 0xFFFF : 0;
  // Scans backwards, so the last matching record wins; at-- runs before the body, making size - 22
  // the first offset tried.
  for (std::size_t at = archive.size() - kEndRecordSize + 1; at-- > lowest;) {
    // The comment length must also reach exactly to the archive's end, which rejects signature
    // bytes that happen to lie inside member data.
    if (in.u32(at) == kEndOfDirectory && at + kEndRecordSize + in.u16(at + 20) == archive.size()) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) return fail(ZipProblem::damaged);

  const std::uint32_t count = in.u16(end + 10);
  const std::uint32_t directory_size = in.u32(end + 12);
  const std::uint32_t directory_offset = in.u32(end + 16);
  // Disk numbers at +4 and +6 must be 0, and the entries on this disk (+8) must equal the total
  // (+10), so multi-disk archives are refused.
  if (in.u16(end + 4) != 0 || in.u16(end + 6) != 0 || in.u16(end + 8) != count) return fail(ZipProblem::unsupported);
  if (count == 0xFFFF || directory_offset == kPlainLimit) return fail(ZipProblem::unsupported);  // zip64
  if (count > limits.max_entries) return fail(ZipProblem::too_many_entries);
  // The sum is taken in 64 bits so a large offset cannot wrap.
  if (!in.has(directory_offset, directory_size) || directory_offset + std::uint64_t{directory_size} > end)
    return fail(ZipProblem::damaged);

  ZipReadResult result;
  std::uint64_t total = 0;
  std::size_t at = directory_offset;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!in.has(at, 46) || in.u32(at) != kCentralHeader) return fail(ZipProblem::damaged);
    // Central-record fields: flags at +8, method +10, time +12, date +14, CRC +16, compressed size
    // +20, size +24, and name, extra and comment lengths at +28, +30, +32. The local offset is at
    // +42.
    const std::uint32_t flags = in.u16(at + 8);
    const std::uint32_t method = in.u16(at + 10);
    const std::uint32_t crc = in.u32(at + 16);
    const std::uint32_t packed_size = in.u32(at + 20);
    const std::uint32_t size = in.u32(at + 24);
    const std::uint32_t name_length = in.u16(at + 28);
    const std::uint32_t skip = in.u16(at + 30) + in.u16(at + 32);
    const std::uint32_t local = in.u32(at + 42);
    if (!in.has(at + 46, std::size_t{name_length} + skip)) return fail(ZipProblem::damaged);
    // Flag bit 0 marks an encrypted member.
    if ((flags & 1) != 0 || (method != kStored && method != kDeflated)) return fail(ZipProblem::unsupported);
    if (packed_size == kPlainLimit || size == kPlainLimit || local == kPlainLimit) return fail(ZipProblem::unsupported);

    ZipEntry entry;
    entry.name = std::string(in.slice(at + 46, name_length));
    entry.modified = time_from_dos(in.u16(at + 12), in.u16(at + 14));
    // Advanced before the wanted filter so a skipped member still moves to the next record.
    at += 46 + name_length + skip;
    if (limits.wanted && !limits.wanted(entry.name)) continue;
    // total never exceeds max_total_bytes, so this cannot wrap. With a 64 MiB limit and 60 MiB
    // read, a member declaring 5 MiB is refused.
    if (size > limits.max_total_bytes - total) return fail(ZipProblem::too_large);

    if (!in.has(local, 30) || in.u32(local) != kLocalHeader) return fail(ZipProblem::damaged);
    // Data follows the local header's own name and extra lengths, which may differ from the
    // central record's.
    const std::size_t data = local + 30 + in.u16(local + 26) + in.u16(local + 28);
    if (!in.has(data, packed_size)) return fail(ZipProblem::damaged);
    const std::string_view packed = in.slice(data, packed_size);

    // The declared size was checked against the budget; more than it is a damaged member.
    if (method == kStored) {
      if (packed_size != size) return fail(ZipProblem::damaged);
      entry.bytes = std::string(packed);
    } else {
      // entry.bytes starts empty, as inflate_raw's budget arithmetic needs.
      switch (inflate_raw(packed, size, entry.bytes)) {
        case InflateOutcome::ok: break;
        case InflateOutcome::over_budget: return fail(ZipProblem::damaged);
        case InflateOutcome::damaged: return fail(ZipProblem::damaged);
      }
    }
    if (entry.bytes.size() != size || crc_of(entry.bytes) != crc) return fail(ZipProblem::damaged);
    // Only kept members count against the budget.
    total += entry.bytes.size();
    result.entries.push_back(std::move(entry));
  }
  return result;
}

}  // namespace corvane::archive
