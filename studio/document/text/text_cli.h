#pragma once
// The `text` and `fonts` commands of corvane-cli.
//   text --font ID --size MM [--style JSON] [--fonts DIR] TEXT [-o out.svg]
//        lays the text out and prints its width, height and missing characters; -o writes an SVG.
//        The built-in fonts come from `builtin_fonts`, or with --fonts from that folder.
//   fonts list
//        prints the built-in catalogue, one font a line.
// Args come without the command word; answers 0 on success, 1 on a failure told on err, 2 on usage.
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"
#include "studio/document/text/font_file.h"

namespace corvane::text {

int run_text_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const FontFileReader& builtin_fonts);
int run_fonts_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The declarations of both, for corvane-cli's overview.
std::vector<cli::CommandSyntax> text_cli_commands();

}  // namespace corvane::text
