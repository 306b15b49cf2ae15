#pragma once
// `corvane-cli generators`, and `build <id>` and `export <id>` for every built generator of the
// registry.
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"
#include "studio/document/text/font_file.h"

namespace corvane::generators {

// Lists the registry: id, name and whether it is built, one a line.
int run_generators_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Whether `build <id>` and `export <id>` serve this id (any registry id: one not built yet answers
// with its sentence).
bool is_generator_id(std::string_view id);

// args exclude "build <id>": [--preset ID] [--params FILE] [--set KEY=VALUE ...] [--names FILE] [--json].
// Prints parts, stats and the checks with their fixes (--json: the result and the issues). Bad
// arguments: one sentence on err, exit 2; a design that does not build: 1.
int run_build_generator_cli(std::string_view id, const std::vector<std::string>& args, std::ostream& out,
                            std::ostream& err, const text::FontFileReader& builtin_fonts);

// args exclude "export <id>": the same options, then --format svg|dxf|png|jpg [--split] -o OUT.
int run_export_generator_cli(std::string_view id, const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err, const text::FontFileReader& builtin_fonts);

// The declarations, for corvane-cli's overview.
std::vector<cli::CommandSyntax> generator_cli_commands();

}  // namespace corvane::generators
