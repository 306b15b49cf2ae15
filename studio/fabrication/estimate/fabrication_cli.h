#pragma once
// `corvane-cli estimate` and `corvane-cli materials`. `args` come without the command word.
//   estimate FILE.svg --machine ID [--material ID] [--speed cut=N,score=N,engrave=N]
//            [--price P --currency C] [--units mm|in] [--data-dir DIR]
//   materials list|import FILE|export FILE [--data-dir DIR]
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"

namespace corvane::fabrication {

int run_estimate_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int run_materials_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The declarations of both, for corvane-cli's overview.
std::vector<cli::CommandSpec> estimate_cli_commands();

}  // namespace corvane::fabrication
