/*
 * Registers `ornament_catalogue`, which ignores its arguments and rebuilds on every call the
 * catalogue file's JSON plus the category and featured id arrays.
 */
#include "studio/hinges/ornaments/catalogue_commands.h"

#include "studio/hinges/ornaments/catalogue_files.h"

namespace corvane::hinges {

void register_ornament_commands(commands::CommandTable& table) {
  table.add("ornament_catalogue", [](const commands::Args&) -> commands::CommandOutcome {
    Json answer = ornament_catalogue_json();
    answer["categories"] = Json::array();
    for (const std::string_view id : ornament_categories()) answer["categories"].push_back(id);
    answer["featured"] = Json::array();
    for (const std::string_view id : featured_ornaments()) answer["featured"].push_back(id);
    return answer;
  });
}

}  // namespace corvane::hinges
