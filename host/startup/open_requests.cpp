/*
 * Routes project files from the command line, a second launch and dropped files into the single
 * open-request slot in AppState. find_project_argument picks a path, queue_open_request stores it
 * and notifies the main page only when the path changed, and the accept functions are thin entry
 * points over those two.
 */
#include "host/startup/open_requests.h"

#include "host/files/path_rules.h"

namespace corvane::host {

std::optional<std::string> find_project_argument(std::span<const std::string> arguments,
                                                 const std::filesystem::path& working_folder) {
  for (const std::string& argument : arguments) {
    // Empty arguments and ones without a project extension are skipped before any filesystem
    // check.
    if (argument.empty() || !has_project_extension(argument)) continue;
    std::filesystem::path path(argument);
    if (path.is_relative()) path = working_folder / path;
    // For example, "sub/../house.ext" relative to the working folder becomes the working folder
    // plus "house.ext"; this is done without touching the disk.
    path = path.lexically_normal();
    std::error_code error;
    // The error_code overload keeps an unreadable or missing path from throwing; such an argument
    // is simply passed over.
    if (std::filesystem::is_regular_file(path, error)) return path.string();
  }
  return std::nullopt;
}

void queue_open_request(AppState& state, Views& views, const std::string& path) {
  const bool replaced = state.open_request.with([&](std::optional<std::string>& slot) {
    // Comparing an empty optional with a string gives false, so the first request always counts as
    // a change.
    if (slot == path) return false;
    slot = path;
    return true;
  });
  if (!replaced) return;
  // The event itself carries null, not the path.
  views.emit("main", "open-file-request", nullptr);
  views.present("main");
}

void accept_second_launch(AppState& state, Views& views, std::span<const std::string> arguments,
                          const std::filesystem::path& working_folder) {
  if (const auto path = find_project_argument(arguments, working_folder)) queue_open_request(state, views, *path);
  views.present("main");
}

void accept_dropped_files(AppState& state, Views& views, std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    std::error_code error;
    // Dropped paths are checked as given; they are not made absolute the way find_project_argument
    // makes its arguments absolute.
    if (has_project_extension(path) && std::filesystem::is_regular_file(path, error)) {
      queue_open_request(state, views, path);
      return;
    }
  }
}

}  // namespace corvane::host
