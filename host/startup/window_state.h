#pragma once
// The window-state keeper's file (".window-state.json" in the config folder): size, position,
// maximised, decorated and full-screen state of each window by label. The splash is never kept, and
// visibility is neither stored nor restored.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace corvane::host {

struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool decorated = true;
  bool fullscreen = false;
};

using WindowStates = std::map<std::string, WindowGeometry, std::less<>>;

std::filesystem::path window_state_file(const std::filesystem::path& config_folder);
// A damaged file, or a damaged entry, is as if nothing was stored; sizes must be positive.
WindowStates parse_window_states(std::string_view text);
std::string serialise_window_states(const WindowStates& states);
// Whether a window's state is kept at all.
bool keeps_window_state(std::string_view label);

WindowStates load_window_states(const std::filesystem::path& file);
bool store_window_states(const std::filesystem::path& file, const WindowStates& states);

}  // namespace corvane::host
