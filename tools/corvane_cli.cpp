// corvane-cli: the engine and the host's commands from the command line, without a window.
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "host/app_identity.h"
#include "host/assets/asset_table.h"
#include "host/engine_commands.h"
#include "host/host.h"
#include "host/platform/headless/headless_platform.h"
#include "host/platform/system_services.h"
#include "studio/document/cli/options.h"
#include "studio/document/project/project_cli.h"
#include "studio/document/text/text_cli.h"
#include "studio/document/writers/import_cli.h"
#include "studio/document/writers/write_cli.h"
#include "studio/fabrication/arrange/cli/fabrication_cli.h"
#include "studio/fabrication/estimate/fabrication_cli.h"
#include "studio/generators/hinge-box/cli.h"
#include "studio/generators/registry/cli.h"
#include "studio/hinges/hinge_cli.h"
#include "studio/hinges/ornaments/catalogue_cli.h"
#include "studio/document/json_text.h"
#if CORVANE_CLI_ONLINE
#include "host/online_commands.h"
#endif

namespace {

using corvane::Json;
namespace cli = corvane::cli;
namespace commands = corvane::commands;
namespace host = corvane::host;

// The online commands, in a build with a web service only.
#if CORVANE_CLI_ONLINE
constexpr host::OnlineCommands kOnlineCommands = host::register_online_commands;
#else
constexpr host::OnlineCommands kOnlineCommands = nullptr;
#endif

// Text is set in the built-in fonts packed into this program.
int run_text(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return corvane::text::run_text_cli(args, out, err, host::embedded_font_reader(host::studio_assets()));
}
// The studio store's folder: under --data-dir DIR, else in the user's data folder.
std::filesystem::path data_folder_of(const std::optional<std::string>& data_dir) {
  return (data_dir ? host::user_folders_under(*data_dir) : host::resolve_user_folders(host::read_environment)).data;
}
int run_estimate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return corvane::fabrication::run_estimate_cli(args, out, err, data_folder_of);
}
int run_materials(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return corvane::fabrication::run_materials_cli(args, out, err, data_folder_of);
}
int build_hinge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return corvane::hingebox::run_build_hinge_cli(args, out, err, host::embedded_font_reader(host::studio_assets()));
}
int export_hinge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return corvane::hingebox::run_export_hinge_cli(args, out, err, host::embedded_font_reader(host::studio_assets()));
}
// Every generator of the registry builds and exports through the same two runners.
int build_or_export_generator(std::string_view verb, std::string_view id, const std::vector<std::string>& args) {
  const corvane::text::FontFileReader fonts = host::embedded_font_reader(host::studio_assets());
  if (verb == "build") return corvane::generators::run_build_generator_cli(id, args, std::cout, std::cerr, fonts);
  return corvane::generators::run_export_generator_cli(id, args, std::cout, std::cerr, fonts);
}

const cli::CommandSyntax kCallCommand{
    "call",
    "run one command of the studio's command table; prints its result as JSON and exits 0, or the error "
    "and exits 1",
    {{"NAME", "the command's name"},
     {"JSON", "its argument object ({} unless given); file dialogs take their answer from CORVANE_DIALOG_ANSWER "
              "(unset or empty: cancelled)",
      false}},
    {{"--data-dir", cli::ValueKind::text, "DIR", "keep the settings and the studio store under DIR instead of the "
                                                  "user's folders"}}};

// Everything call says goes to the standard output, its usage too.
int call_command(const std::vector<std::string>& args) {
  cli::ParseResult parsed = cli::parse_args(kCallCommand, args);
  if (parsed.error && parsed.error->kind == cli::ErrorKind::missing_value)
    parsed.error->sentence = "The option --data-dir needs a folder.";
  if (parsed.error && (parsed.error->kind == cli::ErrorKind::missing_operand ||
                       parsed.error->kind == cli::ErrorKind::extra_operand)) {
    std::cout << "Usage: corvane-cli " << cli::synopsis(kCallCommand) << "\n";
    return 2;
  }
  if (!parsed || parsed.args.help) return cli::print_help_or_error(kCallCommand, parsed, std::cout, std::cout);
  const std::vector<std::string>& positional = parsed.args.operands;
  const std::optional<std::string> data_dir = parsed.args.value("--data-dir");
  const corvane::JsonReading arguments =
      positional.size() == 2 ? corvane::read_json_text(positional[1]) : corvane::JsonReading{Json::object()};
  if (!arguments.ok()) {
    std::cout << corvane::json_problem_sentence(arguments.problem, "The arguments are not valid JSON.") << "\n";
    return 2;
  }

  host::HeadlessPlatform headless(data_dir ? host::user_folders_under(*data_dir)
                                           : host::resolve_user_folders(host::read_environment));
  commands::CommandTable table;
  host::Host studio_host(headless.platform(), table, host::built_in_service(), kOnlineCommands, &host::studio_assets());
  const commands::CommandOutcome outcome = table.call(positional[0], arguments.value, "main");
  if (const Json* result = std::get_if<Json>(&outcome)) {
    std::cout << corvane::write_json_text(*result) << "\n";
    return 0;
  }
  if (const auto* error = std::get_if<commands::CommandError>(&outcome)) {
    std::cout << corvane::write_json_text(commands::to_json(*error)) << "\n";
  } else {
    std::cout << std::get<commands::PlainFailure>(outcome).text << "\n";
  }
  return 1;
}

// The overview: every subcommand with its options, from their declarations.
std::string usage() {
  std::vector<cli::CommandSyntax> commands{kCallCommand};
  for (const std::vector<cli::CommandSyntax>& area :
       {corvane::hinges::hinge_cli_commands(), corvane::hinges::ornaments_cli_commands(), corvane::hingebox::hingebox_cli_commands(),
        corvane::generators::generator_cli_commands(),
        corvane::writers::write_cli_commands(), corvane::writers::import_cli_commands(), corvane::fabrication::estimate_cli_commands(),
        corvane::arrange::fabrication_cli_commands(), corvane::text::text_cli_commands(),
        corvane::project::project_cli_commands()})
    commands.insert(commands.end(), area.begin(), area.end());
  commands.push_back({"--version", "print the version", {}, {}});
  commands.push_back({"--help", "print this help; COMMAND --help prints what one command's options mean", {}, {}});
  return "Usage: corvane-cli COMMAND ...\n\n" + cli::overview(commands);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "help") {
    std::cout << usage();
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::cout << "corvane-cli " << host::kVersion << "\n";
    return 0;
  }
  using Subcommand = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
  // build and export take the design section first.
  static const std::pair<std::string_view, Subcommand> builders[] = {{"hinge", build_hinge}};
  static const std::pair<std::string_view, Subcommand> exporters[] = {{"hinge", export_hinge}};
  for (const auto& [verb, sections] : {std::pair{"build", std::span(builders)}, std::pair{"export", std::span(exporters)}}) {
    if (args[0] != verb) continue;
    for (const auto& [section, run] : sections)
      if (args.size() > 1 && args[1] == section) return run({args.begin() + 2, args.end()}, std::cout, std::cerr);
    if (args.size() > 1 && corvane::generators::is_generator_id(args[1]))
      return build_or_export_generator(verb, args[1], {args.begin() + 2, args.end()});
    std::cerr << "Name the design section to " << verb << ": hinge, or a generator (corvane-cli generators lists them).\n";
    return 2;
  }
  static const std::pair<std::string_view, Subcommand> subcommands[] = {
      {"hinge", corvane::hinges::run_hinge_cli},
      {"ornaments", corvane::hinges::run_ornaments_cli},
      {"write", corvane::writers::run_write_cli},
      {"import", corvane::writers::run_import_cli},
      {"estimate", run_estimate},
      {"materials", run_materials},
      {"nest", corvane::arrange::run_nest_cli},
      {"arrange", corvane::arrange::run_arrange_cli},
      {"parts-list", corvane::arrange::run_parts_list_cli},
      {"text", run_text},
      {"fonts", corvane::text::run_fonts_cli},
      {"project", corvane::project::run_project_cli},
      {"generators", corvane::generators::run_generators_cli},
  };
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "call") return call_command(rest);
  for (const auto& [name, run] : subcommands)
    if (args[0] == name) return run(rest, std::cout, std::cerr);
  std::cerr << "Unknown command \"" << args[0] << "\". Run corvane-cli --help for the list.\n";
  return 2;
}
