#pragma once
// `corvane-cli write LAYOUT.json --format svg|dxf|pdf|lbrn2|png|jpg [--split] [--dpi N] -o OUT`: a Layout record in,
// the cut file out, written atomically. `args` come without the command word.
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"

namespace corvane::writers {

int run_write_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Its declaration, for corvane-cli's overview.
std::vector<cli::CommandSyntax> write_cli_commands();

}  // namespace corvane::writers
