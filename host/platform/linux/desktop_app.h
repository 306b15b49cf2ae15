#pragma once
#include "host/assets/asset_table.h"

namespace corvane::host {

// Runs the desktop studio: the GTK application with its WebKitGTK main window. Returns the process
// exit code.
int run_desktop(int argc, char** argv, const AssetSource& assets);

}  // namespace corvane::host
