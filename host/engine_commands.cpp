/*
 * Wires the engine's command areas into the host's single command table and supplies two small
 * adapters for the studio. register_engine_commands gives the nesting, arrange, hinge-box and
 * generator commands a shared font library. register_engine_store_commands adds the store, writer,
 * fabrication, text and project commands, which also work on the studio store. The font reader
 * lambda holds its AssetSource by reference, so that source must outlive the reader returned.
 */
#include "host/engine_commands.h"

#include "studio/document/project/project_commands.h"
#include "studio/document/store/store_commands.h"
#include "studio/document/text/text_commands.h"
#include "studio/document/writers/writer_commands.h"
#include "studio/fabrication/arrange/arrange_commands.h"
#include "studio/fabrication/estimate/fabrication_commands.h"
#include "studio/fabrication/nesting/nesting_commands.h"
#include "studio/generators/hinge-box/commands.h"
#include "studio/generators/registry/commands.h"
#include "studio/generators/registry/registry.h"
#include "studio/hinges/motifs.h"

namespace corvane::host {

text::FontFileReader embedded_font_reader(const AssetSource& files) {
  return [&files](std::string_view file_name) { return files.read("fonts/" + std::string(file_name)); };
}

model::LibraryShapes motif_shapes() {
  // Every id is drawn with the same fixed further arguments; only the id varies between library
  // shapes.
  return [](std::string_view id) { return hinges::motif(id, 100, 0, 0); };
}

void register_engine_commands(commands::CommandTable& table, std::shared_ptr<text::FontLibrary> fonts) {
  nesting::register_nesting_commands(table);
  arrange::register_arrange_commands(table);
  // The hinge-box commands get a copy of the shared pointer and only the last user takes it by
  // move, so both areas set text in the same library.
  hingebox::register_hingebox_commands(table, fonts);
  generators::register_generator_commands(table, std::move(fonts));
}

void register_engine_store_commands(commands::CommandTable& table, store::StudioStore& store,
                                    std::shared_ptr<text::FontLibrary> fonts) {
  store::register_store_commands(table, store);
  writers::register_writer_commands(table, store);
  fabrication::register_fabrication_commands(table, store);
  text::TextCommandOptions text_options;
  text_options.fonts = std::move(fonts);
  text::register_text_commands(table, store, std::move(text_options));
  // A project file names its generator by id: only the registry's ids go to a generator's editor, and
  // any other product is one a newer version made.
  project::ProjectCommandOptions project_options;
  project_options.is_generator = [](std::string_view id) { return generators::find_info(id) != nullptr; };
  // Gives the registry's name for a known id and nothing for any other id, so an unknown product
  // has no title to show.
  project_options.generator_title = [](std::string_view id) -> std::optional<std::string> {
    const auto* info = generators::find_info(id);
    return info ? std::optional<std::string>(info->name) : std::nullopt;
  };
  project::register_project_commands(table, store, std::move(project_options));
}

}  // namespace corvane::host
