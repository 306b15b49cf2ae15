#pragma once
// Standard Base64 with padding, the form file bytes take across the page boundary.
#include <optional>
#include <string>
#include <string_view>

namespace corvane::model {

std::string base64_encode(std::string_view bytes);
// Nothing unless the text is standard Base64 with correct padding (no white space).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace corvane::model
