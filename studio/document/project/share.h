#pragma once
// Share codes: a design inside a link, "1." and the unpadded base64url form of the raw deflate
// stream of {p, params}. Pictures and uploaded fonts are stripped before encoding; decoding inflates
// as a bounded stream and stops at 8 MiB.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "studio/document/json.h"
#include "studio/document/model/sections.h"

namespace corvane::project {

inline constexpr std::size_t kMaxShareCodeCharacters = 4'000'000;
inline constexpr std::size_t kMaxShareInflatedBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kLongLinkCharacters = 8000;

std::string base64url_encode(std::string_view bytes);
// Nothing unless every character is of the base64url alphabet (no padding).
std::optional<std::string> base64url_decode(std::string_view text);

std::string encode_share(std::string_view section, const Json& params);

struct SharedDesign {
  std::string p;
  Json params;
};

// Nothing for anything but a well-formed code of a known section with an object of params.
std::optional<SharedDesign> decode_share(std::string_view code, const model::GeneratorCheck& is_generator);

// The code of the "share" key of a URL fragment ("#share=..." or "#a=b&share=...").
std::optional<std::string> read_share_hash(std::string_view fragment);

// The code of a pasted share: a link's (the "share" key of its fragment) or a code as it stands, with
// the white space round it left out. Nothing when a link holds no code.
std::optional<std::string> pasted_share_code(std::string_view text);

// "<origin>/app/editor/local?p=<section>#share=<code>" with the section URL-encoded.
std::string share_url(std::string_view origin, std::string_view section, const Json& params);

struct StrippedAssets {
  Json params;
  int images = 0;
  int fonts = 0;
};

// Replaces pictures ("data:" strings, unless they travel) and uploaded font ids ("upload:") by the
// defaults' plain string at the same place, or by "".
StrippedAssets strip_assets(const Json& params, const Json& defaults, bool send_pictures);
bool has_images(const Json& params);

}  // namespace corvane::project
