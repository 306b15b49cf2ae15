#pragma once
// The splash sequence: the studio reports progress and readiness, the splash page finishes its exit
// animation, and the finish step shows the main window and closes the splash.
#include <chrono>
#include <string>
#include <string_view>

#include "host/app_state.h"
#include "studio/document/commands/command_table.h"
#include "host/platform/platform.h"

namespace corvane::host {

inline constexpr std::size_t kSplashStatusLength = 60;                        // characters
inline constexpr std::chrono::milliseconds kSplashFallback{4000};            // after app_ready
inline constexpr std::chrono::milliseconds kSplashCloseDelay{450};           // after the finish

// Shows and focuses the main window and closes the splash a little later. Runs once per run,
// whoever calls it first (splash_done, the fallback timer, the main page's load).
void finish_splash(AppState& state, Platform& platform);

// splash_state, splash_progress, splash_done (callable from the splash window too) and app_ready.
void register_splash_commands(commands::CommandTable& table, AppState& state, Platform& platform);

}  // namespace corvane::host
