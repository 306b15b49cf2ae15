#pragma once
// How project files reach a running studio from outside: the command line, a second launch and a
// drop on the main window all end in the one-path open-request slot.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "host/app_state.h"
#include "host/platform/platform.h"

namespace corvane::host {

// The first argument with a project extension that names an existing regular file, made absolute
// against working_folder when relative. `arguments` excludes the program itself.
std::optional<std::string> find_project_argument(std::span<const std::string> arguments,
                                                 const std::filesystem::path& working_folder);

// Puts a path into the slot. The same path again changes nothing; another one replaces the waiting
// request, tells the main page with "open-file-request" and brings the main window forward.
void queue_open_request(AppState& state, Views& views, const std::string& path);

// A second launch handed its arguments and working folder over: its project file (if any) is
// queued, and the main window comes forward in every case.
void accept_second_launch(AppState& state, Views& views, std::span<const std::string> arguments,
                          const std::filesystem::path& working_folder);

// Dropped files: the first existing project file is queued; the rest are ignored.
void accept_dropped_files(AppState& state, Views& views, std::span<const std::string> paths);

}  // namespace corvane::host
