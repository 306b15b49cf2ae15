/*
 * Runs `ornaments list`. `--help` prints the command overview. Anything other than "list" is an
 * error with exit code 2. The remaining words are parsed against the one list syntax, and an
 * unknown category is rejected before any output. With `--json` the answer comes from the same
 * `ornament_catalogue` engine command, filtered by category if one was given. Otherwise one
 * tab-separated line per ornament is printed in catalogue order.
 */
#include "studio/hinges/ornaments/catalogue_cli.h"

#include <algorithm>

#include "studio/document/commands/command_table.h"
#include "studio/hinges/ornaments/catalogue.h"
#include "studio/hinges/ornaments/catalogue_commands.h"

namespace corvane::hinges {
namespace {

const cli::CommandSyntax kListCommand{
    "ornaments list",
    "list the ornament library, featured ones first: id, name, category, role, smallest size (mm) and complexity",
    {},
    {{"--category", cli::ValueKind::text, "ID", "only the ornaments of this category"},
     {"--json", cli::ValueKind::flag, "", "print the catalogue as the ornament_catalogue command answers it"}}};

}  // namespace

int run_ornaments_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "--help") {
    out << cli::overview(ornaments_cli_commands());
    return 0;
  }
  if (args.empty() || args[0] != "list") {
    err << "Name what to do with the ornaments: list.\n";
    return 2;
  }
  // Only the words after "list" are parsed.
  const cli::ParseResult parsed = cli::parse_args(kListCommand, {args.begin() + 1, args.end()});
  // A parse failure or `--help` is handed whole to the shared printer, which chooses the output
  // and the exit code.
  if (!parsed || parsed.args.help) return cli::print_help_or_error(kListCommand, parsed, out, err);
  const std::optional<std::string> category = parsed.args.value("--category");
  // Checking against the category ids makes a misspelt category an error instead of an empty list.
  // The echoed name is cut to 80 characters.
  if (category && std::ranges::find(ornament_categories(), *category) == ornament_categories().end()) {
    err << "There is no ornament category \"" << category->substr(0, 80) << "\".\n";
    return 2;
  }
  if (parsed.args.has("--json")) {
    // A fresh table holding just the ornament command, so the JSON printed here matches what the
    // engine answers.
    commands::CommandTable table;
    register_ornament_commands(table);
    Json answer = std::get<Json>(table.call("ornament_catalogue", Json::object(), "main"));
    if (category) {
      Json kept = Json::array();
      for (const Json& o : answer["ornaments"])
        if (o["category"] == *category) kept.push_back(o);
      // Only the ornament list and its count are narrowed. The categories and featured arrays stay
      // whole, so featured may name ids absent from the list.
      answer["count"] = kept.size();
      answer["ornaments"] = std::move(kept);
    }
    out << answer.dump(2) << "\n";
    return 0;
  }
  for (const OrnamentInfo& o : ornament_catalogue()) {
    if (category && o.category != *category) continue;
    out << o.id << "\t" << o.name << "\t" << o.category << "\t" << o.role << "\t" << o.min_size << "\t" << o.complexity << "\n";
  }
  return 0;
}

std::vector<cli::CommandSyntax> ornaments_cli_commands() { return {kListCommand}; }

}  // namespace corvane::hinges
