#pragma once
// `corvane-cli ornaments list [--category ID] [--json]`: the ornament library, featured ones first.
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"

namespace corvane::hinges {

// args exclude the word "ornaments". Prints one line per ornament (id, name, category, role, smallest
// size in mm, complexity, tab-separated), or with --json what the ornament_catalogue command answers;
// bad arguments print one sentence to err and return 2.
int run_ornaments_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::vector<cli::CommandSyntax> ornaments_cli_commands();

}  // namespace corvane::hinges
