#pragma once
// `corvane-cli nest`, `arrange` and `parts-list`: nesting, arrangement and the parts list from the
// command line. args exclude the command word. Bad arguments or input print one sentence to err and
// return 2; a file that cannot be read or written returns 1.
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"

namespace corvane::arrange {

// nest PARTS.json [--sheet WxH] [--gap G] [--margin M] [--rotate all|half|none] [--cell C] [--json]
int run_nest_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// arrange PARTS.json [--sheet WxH] [--gap G] [--kerf K] [--kerf-y KY] [--thickness T] [--nest box|outline]
//   [--rotate all|half|none] [--copies N] [--fit sheets:N|auto] [--calibration] [--json]
int run_arrange_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// parts-list LAYOUT.json -o parts.csv [--title T] [--material NAME] [--thickness T]
int run_parts_list_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The declarations of all three, for corvane-cli's overview.
std::vector<cli::CommandSyntax> fabrication_cli_commands();

}  // namespace corvane::arrange
