#pragma once
// `corvane-cli project info FILE`: the recognised section, product, version and embedded fonts of a
// project file (or, for a Studio archive, its document), or the exact refusal sentence (exit 1).
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"

namespace corvane::project {

int run_project_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Its declaration, for corvane-cli's overview.
std::vector<cli::CommandSyntax> project_cli_commands();

}  // namespace corvane::project
