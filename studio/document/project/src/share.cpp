/*
 * Packs a section and its parameters into a compact share code and reads one back. encode_share
 * dumps {"p", "params"} as compact JSON, raw-deflates it and writes unpadded base64url after a
 * "1." prefix. decode_share reverses each step under caps on code length and inflated size, then
 * checks the JSON shape and requires a known section other than studio. share_url, read_share_hash
 * and pasted_share_code put a code into a URL fragment and take it out again. strip_assets and
 * has_images replace embedded pictures and upload references with defaults before sharing.
 */
#include "studio/document/project/share.h"

#include <zlib.h>

#include "studio/document/model/base64.h"
#include "studio/document/model/json_read.h"
#include "studio/document/json_text.h"

namespace corvane::project {
namespace {

// Compresses in one call at level 9. Negative windowBits (-15) give a raw deflate stream with no
// header or checksum, matching inflate_raw_bounded. deflateBound sizes the buffer so that Z_FINISH
// can finish in a single pass, and the result is then shrunk to total_out.
std::string deflate_raw(std::string_view bytes) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Inflates a raw deflate stream chunk by chunk; nothing when it is damaged, does not end, or would
// give more than `limit` bytes.
std::optional<std::string> inflate_raw_bounded(std::string_view bytes, std::size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  std::string out;
  // Output passes through a 16 KiB chunk so the size limit is checked before anything is appended.
  char chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof chunk - stream.avail_out;
    // Exceeding limit turns the status into an error, which ends the loop and returns nothing, so
    // a short code cannot expand into a huge string.
    if (out.size() + produced > limit) status = Z_MEM_ERROR;
    else out.append(chunk, produced);
    // With all input consumed and no output, inflate cannot progress. A stream that never reaches
    // its end is ended here instead of looping forever.
    if (status == Z_OK && produced == 0 && stream.avail_in == 0) status = Z_BUF_ERROR;
  }
  inflateEnd(&stream);
  // Only a stream that reached Z_STREAM_END counts; input bytes left after that point are not
  // examined.
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

// A default can stand in for a stripped value only when it is a string that is not itself a
// picture or an upload reference.
bool is_plain_string(const Json* value) {
  if (!value || !value->is_string()) return false;
  const auto& text = value->get_ref<const std::string&>();
  return !text.starts_with("data:") && !text.starts_with("upload:");
}

void strip(Json& value, const Json* defaults, bool send_pictures, StrippedAssets& counts, std::size_t depth) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // Pictures ("data:") are stripped only when send_pictures is false; "upload:" strings are
    // always stripped. Each one is counted once and becomes the plain default at the same path, or
    // an empty string.
    const bool picture = !send_pictures && text.starts_with("data:");
    const bool font = text.starts_with("upload:");
    if (!picture && !font) return;
    (picture ? counts.images : counts.fonts) += 1;
    value = is_plain_string(defaults) ? *defaults : Json("");
    return;
  }
  if (depth > 256) return;  // recognised files are shape-checked; this only guards direct callers
  // Defaults are followed in step with the value: a member takes the default with the same key, an
  // element the default at the same index. A type mismatch gives no default.
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      strip(it.value(), defaults && defaults->is_object() ? model::member(*defaults, it.key()) : nullptr,
            send_pictures, counts, depth + 1);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      strip(value[i], defaults && defaults->is_array() && i < defaults->size() ? &(*defaults)[i] : nullptr,
            send_pictures, counts, depth + 1);
  }
}

}  // namespace

// Standard base64 with its padding removed and + and / swapped for - and _, so the text fits in a
// URL unescaped.
std::string base64url_encode(std::string_view bytes) {
  std::string text = model::base64_encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

// Anything other than ASCII letters, digits, - and _ is rejected, = included. A length of 1 mod 4,
// such as 5 characters, cannot be base64; otherwise padding is restored, so 6 characters get two
// '='.
std::optional<std::string> base64url_decode(std::string_view text) {
  std::string standard(text);
  for (char& c : standard) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
    else if (!std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  }
  if (standard.size() % 4 == 1) return std::nullopt;
  standard.append((4 - standard.size() % 4) % 4, '=');
  return model::base64_decode(standard);
}

std::string encode_share(std::string_view section, const Json& params) {
  const Json payload{{"p", section}, {"params", params}};
  // decode_share accepts only codes that carry this "1." prefix.
  return "1." + base64url_encode(deflate_raw(payload.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

std::optional<SharedDesign> decode_share(std::string_view code, const model::GeneratorCheck& is_generator) {
  // The length is checked before any decoding, so an overlong code costs nothing to reject.
  if (code.size() > kMaxShareCodeCharacters || !code.starts_with("1.")) return std::nullopt;
  const auto compressed = base64url_decode(code.substr(2));
  if (!compressed) return std::nullopt;
  const auto json_text = inflate_raw_bounded(*compressed, kMaxShareInflatedBytes);
  if (!json_text) return std::nullopt;
  Json payload = read_json_text(*json_text).value;
  if (payload.is_discarded() || model::check_json_shape(payload) != model::JsonShape::ok) return std::nullopt;
  const Json* p = model::member(payload, "p");
  const Json* params = model::member(payload, "params");
  if (!p || !p->is_string() || !params || !params->is_object()) return std::nullopt;
  const auto section = p->get<std::string>();
  // Studio designs are never decoded from a code; is_section decides which other sections are
  // allowed.
  if (section == "studio" || !model::is_section(section, is_generator)) return std::nullopt;
  return SharedDesign{section, *params};
}

// Returns the value of the first &-separated pair beginning share=, without percent-decoding; for
// example "#a=1&share=1.xy" gives "1.xy".
std::optional<std::string> read_share_hash(std::string_view fragment) {
  if (fragment.starts_with("#")) fragment.remove_prefix(1);
  while (!fragment.empty()) {
    const auto end = fragment.find('&');
    const auto pair = fragment.substr(0, end);
    if (pair.starts_with("share=")) return std::string(pair.substr(6));
    if (end == std::string_view::npos) break;
    fragment.remove_prefix(end + 1);
  }
  return std::nullopt;
}

// Trimmed text without '#' is taken as a bare code. Otherwise the fragment from the first '#' is
// searched, so a pasted share URL yields its code.
std::optional<std::string> pasted_share_code(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  const auto hash = text.find('#');
  if (hash == std::string_view::npos) return std::string(text);
  return read_share_hash(text.substr(hash));
}

// The section is percent-encoded byte by byte, keeping the characters encodeURIComponent keeps, so
// a space becomes %20.
std::string share_url(std::string_view origin, std::string_view section, const Json& params) {
  std::string encoded;
  constexpr char hex[] = "0123456789ABCDEF";
  for (unsigned char c : section) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' ||
        c == '(' || c == ')')
      encoded += char(c);
    else
      encoded += {'%', hex[c >> 4], hex[c & 15]};
  }
  return std::string(origin) + "/app/editor/local?p=" + encoded + "#share=" + encode_share(section, params);
}

// Strips a copy of params; defaults is only read.
StrippedAssets strip_assets(const Json& params, const Json& defaults, bool send_pictures) {
  StrippedAssets result{params, 0, 0};
  strip(result.params, &defaults, send_pictures, result, 0);
  return result;
}

// Strips a throwaway copy with no defaults just to count pictures; the font count is ignored.
bool has_images(const Json& params) {
  StrippedAssets counts;
  Json copy = params;
  strip(copy, nullptr, false, counts, 0);
  return counts.images > 0;
}

}  // namespace corvane::project
