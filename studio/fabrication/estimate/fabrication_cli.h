#pragma once
// `corvane-cli estimate` and `corvane-cli materials`. `args` come without the command word.
//   estimate FILE.svg --machine ID [--material ID] [--speed cut=N,score=N,engrave=N]
//            [--price P --currency C] [--units mm|in] [--data-dir DIR]
//   materials list|import FILE|export FILE [--data-dir DIR]
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "studio/document/cli/options.h"

namespace corvane::fabrication {

// The folder of the studio store: under DIR when --data-dir DIR is given, else the user's own. The
// program that knows the user's folders hands it in.
using DataFolderOf = std::function<std::filesystem::path(const std::optional<std::string>& data_dir)>;

int run_estimate_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const DataFolderOf& data_folder_of);
int run_materials_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      const DataFolderOf& data_folder_of);

// The declarations of both, for corvane-cli's overview.
std::vector<cli::CommandSyntax> estimate_cli_commands();

}  // namespace corvane::fabrication
