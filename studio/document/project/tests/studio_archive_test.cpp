#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "studio/document/archive/zip.h"
#include "studio/document/model/local_projects.h"
#include "studio/document/project/studio_archive.h"

namespace corvane::project {
namespace {

model::StudioDocument sample_document() {
  model::CreateDocumentOptions options;
  options.id = "local-1";
  options.name = "Shelf";
  options.now = "2026-03-01T10:00:00.000Z";
  auto document = model::create_studio_document(options);
  document.assets.push_back({"photo 1.png", "image", "photo.png", "image/png", 4});
  return document;
}

TEST(StudioArchive, WritesTheMembersAndReadsThemBack) {
  const auto document = sample_document();
  const auto bytes = write_studio_archive(document, {{"photo 1.png", "\x89PNG"}}, std::nullopt, "2026-03-02T00:00:00.000Z");
  ASSERT_TRUE(bytes);
  const auto entries = archive::read_zip(*bytes);
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const auto& e : entries.entries) {
    names.push_back(e.name);
    EXPECT_EQ(e.modified.year, 2026);
    EXPECT_EQ(e.modified.month, 1);
    EXPECT_EQ(e.modified.hour, 0);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"document.json", "assets/photo_1.png", "manifest.json"}));
  const Json manifest = Json::parse(entries.entries.back().bytes);
  EXPECT_EQ(manifest["files"], (Json{"assets/photo_1.png", "document.json"}));
  EXPECT_EQ(manifest["app"], "Corvane Studio");

  const auto read = read_studio_archive(*bytes);
  ASSERT_TRUE(read.error.empty()) << read.error;
  EXPECT_EQ(read.document->name, "Shelf");
  EXPECT_EQ(read.assets.at("photo_1.png"), "\x89PNG");
  // With the same clock, saving what was opened gives the same bytes.
  EXPECT_EQ(write_studio_archive(*read.document, {{"photo 1.png", "\x89PNG"}}, std::nullopt, "2026-03-02T00:00:00.000Z"),
            bytes);

  const auto file = std::filesystem::temp_directory_path() / "corvane-studio-archive.crvp";
  std::ofstream(file, std::ios::binary) << *bytes;
  const std::string command = "unzip -l " + file.string() + " > " + file.string() + ".txt 2>&1";
  if (std::system(command.c_str()) == 0) {
    std::ifstream listing(file.string() + ".txt");
    const std::string text((std::istreambuf_iterator<char>(listing)), {});
    for (const char* name : {"document.json", "assets/photo_1.png", "manifest.json"})
      EXPECT_NE(text.find(name), std::string::npos) << name;
  }
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + ".txt");
}

TEST(StudioArchive, RefusesWhatItCannotOpen) {
  const auto doc = archive::write_zip(std::vector<archive::ZipEntry>{{"notes.txt", "x", {}}});
  EXPECT_EQ(read_studio_archive(*doc).error, ARCHIVE_NO_DOCUMENT);
  const auto broken = archive::write_zip(std::vector<archive::ZipEntry>{{"document.json", "{", {}}});
  EXPECT_EQ(read_studio_archive(*broken).error, ARCHIVE_DAMAGED);
  EXPECT_EQ(read_studio_archive("PK\x03\x04garbage").error, ARCHIVE_DAMAGED);
  // Members that would inflate past 300 MiB: refused after no more than the limit was inflated.
  std::vector<archive::ZipEntry> big;
  for (int i = 0; i < 4; ++i) big.push_back({"assets/" + std::to_string(i), std::string(80 * 1024 * 1024, 'a'), {}});
  const auto bomb = archive::write_zip(big);
  ASSERT_TRUE(bomb);
  EXPECT_LT(bomb->size(), 2u * 1024 * 1024);
  EXPECT_EQ(read_studio_archive(*bomb).error, ARCHIVE_TOO_LARGE);
}

TEST(StudioArchive, UniqueNamesAndTheSheetsThumbnail) {
  EXPECT_EQ(unique_project_name("Shelf", {}), "Shelf");
  EXPECT_EQ(unique_project_name("Shelf", {"shelf"}), "Shelf (2)");
  EXPECT_EQ(unique_project_name("Shelf (2)", {"Shelf", "shelf (2)"}), "Shelf (3)");
  EXPECT_EQ(unique_project_name(" a \t\n  b\x01 ", {}), "a b");
  EXPECT_EQ(unique_project_name("", {}), "Untitled");
  model::StudioSheet sheet;
  sheet.w = 100;
  sheet.h = 50;
  EXPECT_EQ(sheets_thumbnail_svg({sheet}),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-4 -4 108 58\"><rect x=\"0\" y=\"0\" width=\"100\" "
            "height=\"50\" style=\"fill:var(--surface-sheet,#1F1D1A);stroke:var(--sheet-edge,#4A4440)\" "
            "stroke-width=\"1\"/></svg>");
}

TEST(StudioArchive, ImportsTwiceUnderUniqueNames) {
  const auto folder = std::filesystem::temp_directory_path() / "corvane-archive-import";
  std::filesystem::remove_all(folder);
  {
    auto store = std::move(*store::StudioStore::open(folder / "studio.sqlite3").value);
    const auto bytes = write_studio_archive(sample_document(), {{"photo 1.png", "png"}}, std::nullopt, "t");
    std::uint64_t n = 1;
    const auto random = [&] { return n++; };
    const auto first = import_studio_archive(*store, *bytes, 1000, random);
    const auto second = import_studio_archive(*store, *bytes, 2000, random);
    ASSERT_TRUE(first.error.empty()) << first.error;
    EXPECT_EQ(first.name, "Shelf");
    EXPECT_EQ(second.name, "Shelf (2)");
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(*model::get_local_asset(*store, second.id, "photo_1.png").value, "png");
    const auto exported = export_studio_project(*store, first.id, 0);
    EXPECT_EQ(exported.name, "Shelf.crvp");
    EXPECT_TRUE(exported.bytes.starts_with("PK"));
    EXPECT_EQ(read_legacy_for_studio(R"({"product":"cake","params":{}})", [](std::string_view id) {
                return id == "cake" ? std::optional<std::string>("Cake Topper") : std::nullopt;
              }).error,
              "That is a Cake Topper design. Generators save on your device: open it in the editor with File \u203a Open project.");
    EXPECT_EQ(read_legacy_for_studio(R"({"params":{}})", {}).product, "hinge-box");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace corvane::project
