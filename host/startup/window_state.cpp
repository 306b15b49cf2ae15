/*
 * Turns the map of per-window geometry to and from JSON text and the file on disk.
 * parse_window_states accepts an entry only when all seven fields are present with the right type
 * and range, so a partial entry is dropped rather than half applied. serialise_window_states
 * writes all seven fields back. Both skip labels that keeps_window_state rejects, so the splash
 * neither enters the map from the file nor leaves it for the file.
 */
#include "host/startup/window_state.h"


#include "studio/document/files/atomic_file.h"
#include "studio/document/json.h"
#include "studio/document/json_text.h"

namespace corvane::host {
namespace {

bool read_int(const Json& entry, const char* key, int& out) {
  const auto found = entry.find(key);
  if (found == entry.end() || !found->is_number_integer()) return false;
  const auto value = found->get<std::int64_t>();
  // Values outside ±100000 are refused instead of narrowed, so a huge number cannot wrap in the
  // cast to int.
  if (value < -100000 || value > 100000) return false;
  out = static_cast<int>(value);
  return true;
}

bool read_bool(const Json& entry, const char* key, bool& out) {
  const auto found = entry.find(key);
  if (found == entry.end() || !found->is_boolean()) return false;
  out = found->get<bool>();
  return true;
}

}  // namespace

std::filesystem::path window_state_file(const std::filesystem::path& config_folder) {
  return config_folder / ".window-state.json";
}

bool keeps_window_state(std::string_view label) { return label != "splash"; }

WindowStates parse_window_states(std::string_view text) {
  const Json json = read_json_text(text).value;
  WindowStates states;
  // Anything other than a top-level object yields an empty map.
  if (!json.is_object()) return states;
  for (const auto& [label, entry] : json.items()) {
    WindowGeometry geometry;
    // The && chain stops at the first failing field, so geometry may be partly filled, but it is
    // stored only when whole is true.
    const bool whole = entry.is_object() && read_int(entry, "x", geometry.x) && read_int(entry, "y", geometry.y) &&
                       read_int(entry, "width", geometry.width) && read_int(entry, "height", geometry.height) &&
                       read_bool(entry, "maximized", geometry.maximized) &&
                       read_bool(entry, "decorated", geometry.decorated) &&
                       read_bool(entry, "fullscreen", geometry.fullscreen);
    // For example, an entry for "main" with a width of 0 is dropped, while the other labels in the
    // same file are still kept.
    if (whole && geometry.width > 0 && geometry.height > 0 && keeps_window_state(label)) states[label] = geometry;
  }
  return states;
}

std::string serialise_window_states(const WindowStates& states) {
  Json json = Json::object();
  for (const auto& [label, geometry] : states) {
    if (!keeps_window_state(label)) continue;
    json[label] = Json{{"x", geometry.x},           {"y", geometry.y},
                       {"width", geometry.width},   {"height", geometry.height},
                       {"maximized", geometry.maximized}, {"decorated", geometry.decorated},
                       {"fullscreen", geometry.fullscreen}};
  }
  // Output is indented by two spaces, and the labels come out in sorted order.
  return json.dump(2);
}

WindowStates load_window_states(const std::filesystem::path& file) {
  const auto text = files::read_whole_file(file);
  // When read_whole_file yields nothing, the result is the same empty map that a damaged file
  // gives.
  return text ? parse_window_states(*text) : WindowStates{};
}

bool store_window_states(const std::filesystem::path& file, const WindowStates& states) {
  std::error_code error;
  // create_directories reports no error when the folder already exists, so only a real failure
  // stops the write.
  std::filesystem::create_directories(file.parent_path(), error);
  return !error && !files::write_file_atomically(file, serialise_window_states(states));
}

}  // namespace corvane::host
