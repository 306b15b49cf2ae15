#pragma once
// `corvane-cli import FILE.dxf|FILE.svg|PICTURE [--json]`: what a drawing or picture from outside holds
// (paths, layers, size, units, what was skipped and the warnings). `args` come without the command word.
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"

namespace corvane::writers {

int run_import_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::vector<cli::CommandSyntax> import_cli_commands();

}  // namespace corvane::writers
