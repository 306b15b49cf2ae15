#pragma once
// Small text helpers over UTF-8 shared by the record readers.
#include <cstddef>
#include <string_view>
#include <vector>

namespace corvane::model {

// The first `count` characters (code points) of a UTF-8 text, never cutting a character in two.
std::string_view first_characters(std::string_view text, std::size_t count);

// The text's lines split at "\r\n", "\n" or "\r" (a trailing break gives a last empty line).
std::vector<std::string_view> split_lines(std::string_view text);

// Without leading and trailing white space (ASCII white space and the no-break space).
std::string_view trim_whitespace(std::string_view text);

}  // namespace corvane::model
