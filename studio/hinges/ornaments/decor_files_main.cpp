// corvane-decor-files DIR: writes the catalogue file and a preview drawing per ornament under DIR
// (DIR/decor/catalog.json, DIR/decor/<id>.svg), where the page build packs them into the program.
#include <filesystem>
#include <iostream>

#include "studio/document/files/atomic_file.h"
#include "studio/hinges/ornaments/catalogue_files.h"

int main(int argc, char** argv) {
  namespace hinges = corvane::hinges;
  if (argc != 2) {
    std::cerr << "Usage: corvane-decor-files DIR\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::error_code error;
  std::filesystem::create_directories(root / "decor", error);
  auto write = [&](const std::string& name, const std::string& bytes) {
    if (!error) error = corvane::files::write_file_atomically(root / name, bytes);
  };
  write(std::string(hinges::kOrnamentCatalogueFile), hinges::ornament_catalogue_json().dump() + "\n");
  for (const hinges::OrnamentInfo& info : hinges::ornament_catalogue())
    write(hinges::ornament_preview_file(info.id), hinges::ornament_preview_svg(*hinges::ornament_art(info.id)));
  if (error) {
    std::cerr << "The ornament files could not be written under " << root.string() << ": " << error.message() << "\n";
    return 1;
  }
  return 0;
}
