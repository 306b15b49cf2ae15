#include "studio/document/project/project_cli.h"

#include <fstream>

#include "studio/document/model/json_read.h"
#include "studio/document/numbers.h"
#include "studio/document/project/project_file.h"
#include "studio/document/project/studio_archive.h"

namespace corvane::project {

int run_project_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2 || args[0] != "info") {
    err << "usage: corvane-cli project info FILE\n";
    return 2;
  }
  std::ifstream in(args[1], std::ios::binary);
  if (!in) {
    err << "Could not read " << args[1] << ".\n";
    return 1;
  }
  std::string bytes(MAX_PROJECT_FILE_BYTES + 1, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  if (bytes.size() > MAX_PROJECT_FILE_BYTES) {
    err << args[1] << " is too large to be a project (over 200 MB)\n";
    return 1;
  }
  const auto recognised = recognise_project(bytes, model::is_generator_id_form);
  if (!recognised.ok()) {
    err << recognised.error << "\n";
    return 1;
  }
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
  out << "product " << model::text_or(model::member(recognised.file, "product"), "") << "\n";
  out << "version " << format_number(recognised.version) << "\n";
  const Json* assets = model::member(recognised.file, "assets");
  const Json* fonts = assets ? model::member(*assets, "fonts") : nullptr;
  out << "fonts " << (fonts && fonts->is_array() ? fonts->size() : 0) << "\n";
  if (fonts && fonts->is_array())
    for (const auto& font : *fonts)
      out << "font " << model::text_or(model::member(font, "id"), "") << "\t"
          << model::text_or(model::member(font, "name"), "") << "\n";
  return 0;
}

}  // namespace corvane::project
