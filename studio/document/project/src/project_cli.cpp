/*
 * Implements `project info`. It parses the arguments, reads the file up to one byte past the
 * project size limit and runs the recogniser. For a Studio archive it also runs the archive
 * reader. It prints one "key value" line per fact. It exits 0 with that output, 1 with one
 * sentence on err for an unreadable or refused file, and 2 for a usage error.
 */
#include "studio/document/project/project_cli.h"

#include <fstream>

#include "studio/document/cli/options.h"
#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"
#include "studio/document/project/project_file.h"
#include "studio/document/project/studio_archive.h"

namespace corvane::project {
namespace {

// The only command this tool declares; its syntax drives parsing, help and the usage line.
const cli::CommandSyntax kInfoCommand{
    "project info",
    "what a project file holds, or why it cannot be opened",
    {{"FILE", "a project file or a Studio archive"}},
    {}};

}  // namespace

int run_project_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Checked before parsing, so `--help` works without the "info" word.
  if (!args.empty() && args[0] == "--help") return cli::print_help_or_error(kInfoCommand, {}, out, err);
  const cli::ParseResult parsed =
      args.empty() || args[0] != "info" ? cli::ParseResult{} : cli::parse_args(kInfoCommand, {args.begin() + 1, args.end()});
  if (parsed.args.help || (parsed.error && parsed.error->kind == cli::ErrorKind::unknown_option))
    return cli::print_help_or_error(kInfoCommand, parsed, out, err);
  if (parsed.error || parsed.args.operands.size() != 1) {
    err << "usage: corvane-cli " << cli::synopsis(kInfoCommand) << "\n";
    return 2;
  }
  const std::string& file = parsed.args.operands[0];
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "Could not read " << file << ".\n";
    return 1;
  }
  // Reading one byte more than the limit tells a file of exactly 200 MiB from a larger one without
  // asking for its size. gcount then gives how much was actually read.
  std::string bytes(kMaxProjectFileBytes + 1, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  if (bytes.size() > kMaxProjectFileBytes) {
    err << file << " is too large to be a project (over 200 MB)\n";
    return 1;
  }
  const auto recognised = recognise_project(bytes, model::is_generator_id_form);
  if (!recognised.ok()) {
    err << recognised.error << "\n";
    return 1;
  }
  // The recogniser only looks at the "PK" start, so the archive must still be read in full before
  // its document can be described.
  if (recognised.studio) {
    const auto archive = read_studio_archive(bytes);
    if (!archive.error.empty()) {
      err << archive.error << "\n";
      return 1;
    }
    out << "section studio\nname " << archive.document->name << "\nsheets " << archive.document->sheets.size()
        << "\nassets " << archive.assets.size() << "\n";
    return 0;
  }
  out << "section " << recognised.section << "\n";
  // Read from the raw file, so a missing or non-text product prints an empty value.
  out << "product " << model::text_or(model::member(recognised.file, "product"), "") << "\n";
  out << "version " << format_number(recognised.version) << "\n";
  const Json* assets = model::member(recognised.file, "assets");
  const Json* fonts = assets ? model::member(*assets, "fonts") : nullptr;
  // Counts every entry of assets.fonts, including entries that restoring would skip. Each entry
  // then prints its id and name, separated by a tab.
  out << "fonts " << (fonts && fonts->is_array() ? fonts->size() : 0) << "\n";
  if (fonts && fonts->is_array())
    for (const auto& font : *fonts)
      out << "font " << model::text_or(model::member(font, "id"), "") << "\t"
          << model::text_or(model::member(font, "name"), "") << "\n";
  return 0;
}

std::vector<cli::CommandSyntax> project_cli_commands() { return {kInfoCommand}; }

}  // namespace corvane::project
