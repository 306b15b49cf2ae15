/*
 * Drives the hand-off from the splash window to the main window. The studio's progress and
 * readiness go into the shared splash state and out to the splash page as events. app_ready either
 * lets the splash page finish, with a fallback timer behind it, or finishes at once when no splash
 * window exists. finish_splash is the single exit, and its guard lets only the first caller act.
 */
#include "host/splash/splash.h"

#include "studio/document/model/text_util.h"

namespace corvane::host {

using commands::Args;
using commands::Callers;
using commands::CommandOutcome;

void finish_splash(AppState& state, Platform& platform) {
  // exchange returns the old flag, so however many callers arrive here, only the first one to flip
  // it presents the main window.
  if (state.splash_finished.exchange(true)) return;
  platform.views.present("main");
  // The splash closes kSplashCloseDelay after the main window is presented; the timer captures
  // platform by reference, so platform must outlive it.
  platform.timers.after(kSplashCloseDelay, [&platform] { platform.views.close("splash"); });
}

void register_splash_commands(commands::CommandTable& table, AppState& state, Platform& platform) {
  table.add(
      "splash_state",
      [&state](const Args&) -> CommandOutcome {
        // copy takes one snapshot, so ready and status in the reply come from the same moment.
        const SplashStatus splash = state.splash.copy();
        return Json{{"ready", splash.ready}, {"status", splash.status}};
      },
      Callers::main_and_splash);

  table.add(
      "splash_progress",
      [&state, &platform](const Args& args) -> CommandOutcome {
        // The text is cut to kSplashStatusLength by first_characters before it is stored and
        // emitted, so the state and the event carry the same string.
        const std::string status(model::first_characters(args.text("text"), kSplashStatusLength));
        state.splash.with([&](SplashStatus& splash) { splash.status = status; });
        platform.views.emit("splash", "splash-progress", status);
        return Json(nullptr);
      },
      Callers::main_and_splash);

  table.add(
      "splash_done",
      [&state, &platform](const Args&) -> CommandOutcome {
        finish_splash(state, platform);
        return Json(nullptr);
      },
      Callers::main_and_splash);

  table.add("app_ready", [&state, &platform](const Args&) -> CommandOutcome {
    // ready is set before the branch, so splash_state reports it whichever way the finish happens.
    state.splash.with([](SplashStatus& splash) { splash.ready = true; });
    if (platform.views.exists("splash")) {
      platform.views.emit("splash", "app-ready", nullptr);
      // If the splash page never calls splash_done, this finishes the splash 4000 ms later; if it
      // does call it, the guard in finish_splash turns this timer into a no-op.
      platform.timers.after(kSplashFallback, [&state, &platform] { finish_splash(state, platform); });
    } else {
      finish_splash(state, platform);
    }
    return Json(nullptr);
  });
}

}  // namespace corvane::host
