#pragma once
// `corvane-cli hinge ...`: the hinge engine's figures and a test strip from the command line.
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"

namespace corvane::hinges {

// args exclude the word "hinge":
//   divide --length L [--slit S] [--bridge B]
//   bend [settings] --length L --radius R
//   fit [settings] --radius R [--length L]
//   strip [settings] --width W --height H -o FILE.svg
// Settings: --pattern, --cut-style, --slot-width, --slit, --bridge, --pitch, --overrun, --stretch,
// --thickness, --kerf, --kerf-y, --material, --gamma, --min-feature.
// Prints one line of "key value" pairs; bad arguments print one sentence to err and return 2; a file
// that cannot be written returns 1.
int run_hinge_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The declarations of the four, for corvane-cli's overview and `hinge --help`.
std::vector<cli::CommandSyntax> hinge_cli_commands();

}  // namespace corvane::hinges
