#pragma once
// Who the application is; fixed when the program is built.
#include "host/build_config.h"

namespace corvane::host {

inline constexpr const char* kProductName = "Corvane";
inline constexpr const char* kLongName = "Corvane for Linux";
inline constexpr const char* kAppIdentifier = "app.corvane.desktop";
inline constexpr const char* kVersion = CORVANE_VERSION;
inline constexpr const char* kApiBase = CORVANE_API_BASE;
inline constexpr const char* kUpdateKey = CORVANE_UPDATE_KEY;
// Test builds accept a base address of plain http to 127.0.0.1; release builds never do.
inline constexpr bool kAcceptsLoopbackHttp = CORVANE_ACCEPTS_LOOPBACK_HTTP;

}  // namespace corvane::host
