#pragma once
// How paths are compared and recognised. Which spellings name the same file depends on the system:
// Windows compares letters without regard to ASCII case and takes "\" and "/" alike; Linux compares
// bytes. Each rule is a pure function so both can be tested on any machine.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::host {

enum class PathStyle { posix, windows };

// The path style of the system this program runs on.
inline constexpr PathStyle kSystemPathStyle = PathStyle::posix;

// The non-empty components of a path, without "." steps ("a//b/./c" -> a, b, c). A leading root
// stays visible as an empty first component, so "/a" and "a" differ.
std::vector<std::string_view> path_components(std::string_view path, PathStyle style);

// Same file by the system's rule: component by component, letter case ignored (ASCII) on Windows.
bool same_file_path(std::string_view a, std::string_view b, PathStyle style);

// Component by component with letter case counting, on every system: the test for "this path is
// on the recent list" before a file is opened.
bool same_path_components(std::string_view a, std::string_view b, PathStyle style);

// True for the project extensions "crvp", "corvane" and "json", in any ASCII letter case.
bool has_project_extension(std::string_view path);

// Files Import takes besides projects: drawings and pictures from outside.
inline constexpr std::array<std::string_view, 6> kDrawingExtensions{"svg", "dxf", "png", "jpg", "jpeg", "webp"};
bool has_drawing_extension(std::string_view path);

// The folder part of a path ("" when it has none) and its file name part.
std::string folder_of(std::string_view path);
std::string file_name_of(std::string_view path);

// Linux file names are bytes and need not be UTF-8, but JSON text must be. A path travels as text
// in which every byte that is not part of valid UTF-8 becomes a marker character, U+F780 + (byte -
// 0x80) from the private use area; a path that already holds such a character has its bytes marked
// too, so path_bytes(path_text(p)) == p for every p. Valid UTF-8 paths travel unchanged.
std::string path_text(std::string_view bytes);
std::string path_bytes(std::string_view text);
// For showing: invalid bytes as U+FFFD, the replacement character.
std::string path_display(std::string_view bytes);

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);

}  // namespace corvane::host
