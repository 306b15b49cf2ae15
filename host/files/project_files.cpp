#include "host/files/project_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "host/files/path_rules.h"
#include "studio/document/writers/drawing_import.h"

namespace corvane::host {
namespace {

constexpr std::array<std::string_view, 13> kSaveExtensions{"svg",  "dxf", "zip",   "json", "corvane", "crvp", "png",
                                                            "jpg", "jpeg", "pdf", "lbrn2", "csv",     "txt"};
constexpr std::array<std::string_view, 22> kDeviceNames{
    "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
    "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

// One code point of valid UTF-8 text (the JSON reader guarantees it); a stray byte counts as one.
struct CodePoint {
  char32_t value;
  std::size_t length;
};

CodePoint decode_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = 1;
  if (length == 1) return {lead, 1};
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3F);
  return {value, length};
}

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Strips code points matching `drop` from both ends.
template <typename Drop>
std::string_view strip(std::string_view text, Drop drop) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const CodePoint c = decode_at(text, begin);
    if (!drop(c.value)) break;
    begin += c.length;
  }
  std::size_t end = begin;  // end of the last kept code point
  for (std::size_t at = begin; at < text.size();) {
    const CodePoint c = decode_at(text, at);
    at += c.length;
    if (!drop(c.value)) end = at;
  }
  return text.substr(begin, end - begin);
}

bool is_dot_or_space(char32_t c) { return c == U'.' || c == U' '; }
bool is_dot_or_white_space(char32_t c) { return c == U'.' || is_white_space(c); }

// At most `count` code points and `max_bytes` bytes, never ending inside a code point.
std::string_view first_code_points(std::string_view text, std::size_t count, std::size_t max_bytes) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) {
    const std::size_t next = at + decode_at(text, at).length;
    if (next > max_bytes) break;
    at = next;
  }
  return text.substr(0, at);
}

// Linux limits a file name to 255 bytes. The stem leaves room for the longest number a free name
// gets (" (" and ten digits of seconds and ")"), the extension, and the temporary twin an atomic write
// makes beside the file ("." before it, ".XXXXXX" after it).
constexpr std::size_t kMaxFileNameBytes = 255;
constexpr std::size_t kNumberBytes = 13;
constexpr std::size_t kTemporaryBytes = 8;

std::size_t stem_byte_budget(std::string_view extension) {
  return kMaxFileNameBytes - kTemporaryBytes - kNumberBytes - 1 - extension.size();
}

bool is_one_of(std::string_view value, const auto& list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::error_code last_error() { return {errno, std::generic_category()}; }

commands::CommandError not_a_project() { return {"invalid", "That file is not a Corvane project."}; }

}  // namespace

std::string SaveName::numbered(std::uint64_t n) const { return stem + " (" + std::to_string(n) + ")." + extension; }

std::optional<SaveName> clean_save_name(std::string_view requested) {
  // 1. Control characters and the characters no file name may hold become spaces.
  std::string text;
  text.reserve(requested.size());
  for (std::size_t at = 0; at < requested.size();) {
    const CodePoint c = decode_at(requested, at);
    const bool forbidden = is_control(c.value) || std::u32string_view(U"<>:\"/\\|?*").find(c.value) != std::u32string_view::npos;
    if (forbidden) {
      text += ' ';
    } else {
      text.append(requested.substr(at, c.length));
    }
    at += c.length;
  }
  // 2. No parent-folder steps: every run of dots becomes one dot.
  std::string single_dots;
  for (char c : text)
    if (c != '.' || single_dots.empty() || single_dots.back() != '.') single_dots += c;
  // 3. Trim, then strip dots and spaces at both ends.
  const std::string_view trimmed = strip(strip(single_dots, is_white_space), is_dot_or_space);
  // 4.-5. An allowed extension after the last dot.
  const auto dot = trimmed.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  SaveName name;
  name.extension = ascii_lower(strip(trimmed.substr(dot + 1), is_white_space));
  if (!is_one_of(name.extension, kSaveExtensions)) return std::nullopt;
  // 6.-8. The stem: stripped, at most 120 characters and as many bytes as a file name can hold, never
  // empty, never a device name.
  const std::string_view stem = strip(trimmed.substr(0, dot), is_dot_or_white_space);
  name.stem = std::string(strip(first_code_points(stem, 120, stem_byte_budget(name.extension)), is_dot_or_white_space));
  if (name.stem.empty()) {
    name.stem = "download";
  } else if (is_one_of(ascii_lower(name.stem.substr(0, name.stem.find('.'))), kDeviceNames)) {
    name.stem += "-download";
  }
  return name;
}

std::filesystem::path with_save_extension(const std::filesystem::path& chosen, const SaveName& name) {
  const std::string file = chosen.filename().string();
  const auto dot = file.rfind('.');
  if (dot != std::string::npos && equal_ignoring_ascii_case(std::string_view(file).substr(dot + 1), name.extension))
    return chosen;
  std::filesystem::path extended = chosen;
  extended += "." + name.extension;
  return extended;
}

ClaimedPath claim_free_path(const std::filesystem::path& folder, const SaveName& name, std::int64_t now_seconds) {
  const auto try_claim = [&](const std::string& file_name) -> ClaimedPath {
    const std::filesystem::path path = folder / file_name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return {{}, last_error()};
    ::close(fd);
    return {path, {}};
  };
  ClaimedPath claimed = try_claim(name.file_name());
  for (std::uint64_t n = 2; n <= 999 && claimed.error == std::errc::file_exists; ++n) claimed = try_claim(name.numbered(n));
  // Past 999 the time makes the name; a clash in the same second moves on to the next number.
  const auto seconds = static_cast<std::uint64_t>(std::max<std::int64_t>(now_seconds, 0));
  for (std::uint64_t n = seconds; n < seconds + 1000 && claimed.error == std::errc::file_exists; ++n)
    claimed = try_claim(name.numbered(n));
  return claimed;
}

bool looks_like_project(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) return true;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto first = bytes.find_first_not_of(" \t\r\n");
  const auto last = bytes.find_last_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '{' && bytes[last] == '}';
}

namespace {

// The bytes of an existing regular file, never more than one byte past `limit`.
std::variant<std::string, commands::CommandError> read_bounded(const std::filesystem::path& path, std::size_t limit) {
  const commands::CommandError gone{"not_found", "That file is no longer there."};
  const commands::CommandError unreadable{"io", "The file could not be read."};
  // Non-blocking, so a named pipe in the file's place cannot hold the command forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR || errno == EISDIR ? gone : unreadable;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return gone;
  }
  // Read at most one byte past the limit, whatever the size said: the file may grow meanwhile.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(info.st_size), limit)) + 1);
  std::array<char, 64 * 1024> chunk{};
  bool failed = false;
  while (bytes.size() <= limit) {
    const std::size_t wanted = std::min<std::size_t>(chunk.size(), limit + 1 - bytes.size());
    const ssize_t n = ::read(fd, chunk.data(), wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (failed) return unreadable;
  return bytes;
}

}  // namespace

std::variant<std::string, commands::CommandError> read_project(const std::filesystem::path& path) {
  if (!has_project_extension(path.string())) return commands::CommandError{"invalid", "Corvane opens project files (.crvp) only."};
  auto read = read_bounded(path, kMaxProjectBytes);
  if (const auto* bytes = std::get_if<std::string>(&read)) {
    if (bytes->size() > kMaxProjectBytes)
      return commands::CommandError{"invalid", "That file is too large to be a Corvane project (over 20 MB)."};
    if (!looks_like_project(*bytes)) return not_a_project();
  }
  return read;
}

std::variant<std::string, commands::CommandError> read_drawing(const std::filesystem::path& path) {
  return read_bounded(path, writers::kMaxDrawingFile);
}

}  // namespace corvane::host
