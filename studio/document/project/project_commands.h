#pragma once
// The project file commands: project_open (the open routine: Studio archives are read into the local
// store on this device, section projects restore their fonts and go to their section, through the
// hand-off when it is another one), project_text, project_save_name, project_share,
// project_share_open, handoff_take, studio_archive_export, studio_archive_import and drawing_archive (a
// drawing file from outside as a new Studio project file).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "studio/document/commands/command_table.h"
#include "studio/document/model/ids.h"
#include "studio/document/model/sections.h"
#include "studio/document/store/studio_store.h"

namespace corvane::project {

struct ProjectCommandOptions {
  std::function<std::int64_t()> now_ms;  // the system clock when empty
  model::RandomSource random;            // the system's random source when empty
  model::GeneratorCheck is_generator;    // the id form when empty
  // A generator's title ("Cake Topper"); the id when empty or unknown.
  std::function<std::optional<std::string>(std::string_view id)> generator_title;
};

void register_project_commands(commands::CommandTable& table, store::StudioStore& store,
                               ProjectCommandOptions options = {});

}  // namespace corvane::project
