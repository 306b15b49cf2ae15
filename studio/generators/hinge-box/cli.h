#pragma once
// `corvane-cli build hinge ...` and `corvane-cli export hinge ...`.
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"
#include "studio/document/text/font_file.h"

namespace corvane::hingebox {

// args exclude "build hinge":
//   [--preset ID | --size ID] [--params FILE] [--set KEY=VALUE ...] [--json]
//   --all-presets
// Prints part names, stats, the bend verdict and the issues with their fixes (--json: the build
// result and the issues). Bad arguments: one sentence on err, exit 2; a box that fails to build: 1.
// `builtin_fonts` read the built-in fonts for the text under the box.
int run_build_hinge_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        const text::FontFileReader& builtin_fonts);

// args exclude "export hinge": the same options, then --format svg|dxf|pdf|lbrn2|png|jpg [--split] -o OUT.
int run_export_hinge_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                         const text::FontFileReader& builtin_fonts);

// The declarations of both, for corvane-cli's overview.
std::vector<cli::CommandSyntax> hingebox_cli_commands();

}  // namespace corvane::hingebox
