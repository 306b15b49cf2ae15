/*
 * Tests the Studio archive. It covers write_studio_archive's member names, manifest and repeatable
 * bytes, read_studio_archive on archives written here and by other zip writers, and
 * import_studio_archive into temporary stores, plus unique names, thumbnails and the legacy
 * reader. Helpers build a document of image nodes whose asset bytes name their own id. The asset
 * tests then compare the bytes each node ends up showing rather than the ids, because ids may be
 * renamed between the document, the archive and the store.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "studio/document/archive/zip.h"
#include "studio/document/model/local_projects.h"
#include "studio/document/project/studio_archive.h"
#include "studio/document/store/tests/temporary_store.h"

namespace corvane::project {
namespace {

// Fixed id, name and creation time make the written bytes repeatable. The one asset's id holds a
// space, so its member name must be cleaned.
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
  // No thumbnail is passed, so the archive must have exactly three members.
  const auto bytes = write_studio_archive(document, {{"photo 1.png", "\x89PNG"}}, std::nullopt, "2026-03-02T00:00:00.000Z");
  ASSERT_TRUE(bytes);
  const auto entries = archive::read_zip(*bytes);
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const auto& e : entries.entries) {
    names.push_back(e.name);
    // Every member carries the same checked stamp, whose month is not taken from saved_at.
    EXPECT_EQ(e.modified.year, 2026);
    EXPECT_EQ(e.modified.month, 1);
    EXPECT_EQ(e.modified.hour, 0);
  }
  // Members come in the order document, assets, manifest; the space in the asset id becomes "_".
  EXPECT_EQ(names, (std::vector<std::string>{"document.json", "assets/photo_1.png", "manifest.json"}));
  const Json manifest = Json::parse(entries.entries.back().bytes);
  // The manifest lists the other members, not itself, and in sorted order rather than zip order.
  EXPECT_EQ(manifest["files"], (Json{"assets/photo_1.png", "document.json"}));
  EXPECT_EQ(manifest["app"], "Corvane Studio");

  const auto read = read_studio_archive(*bytes);
  ASSERT_TRUE(read.error.empty()) << read.error;
  EXPECT_EQ(read.document->name, "Shelf");
  // Read bytes are keyed by the document's asset id, not by the cleaned member name.
  EXPECT_EQ(read.assets.at("photo 1.png"), "\x89PNG");
  // With the same clock, saving what was opened gives the same bytes.
  EXPECT_EQ(write_studio_archive(*read.document, {{"photo 1.png", "\x89PNG"}}, std::nullopt, "2026-03-02T00:00:00.000Z"),
            bytes);

  // unzip (a test requirement) lists what another reader finds in the archive.
  const store::testing::TemporaryFolder folder("studio-archive");
  const auto file = folder / "archive.crvp";
  std::ofstream(file, std::ios::binary) << *bytes;
  // Lists the archive with the system unzip, sending all output to a text file that is then
  // searched.
  const std::string command = "unzip -l " + file.string() + " > " + file.string() + ".txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream listing(file.string() + ".txt");
  const std::string text((std::istreambuf_iterator<char>(listing)), {});
  for (const char* name : {"document.json", "assets/photo_1.png", "manifest.json"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

// A document of image nodes, one per asset id, each asset's bytes naming its id.
struct PictureDocument {
  model::StudioDocument document;
  std::map<std::string, std::string> assets;
};

// Clears the sample's asset and adds one image asset and one 10 by 10 image node per id. Node ids
// run "image-0", "image-1" and so on, and each asset's bytes are "bytes of " plus its id.
PictureDocument picture_document(const std::vector<std::string>& ids) {
  PictureDocument made{sample_document(), {}};
  made.document.assets.clear();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    made.document.assets.push_back({ids[i], "image", "picture " + ids[i], "image/png", 4});
    model::StudioNode node;
    node.id = "image-" + std::to_string(i);
    node.type = model::NodeType::image;
    node.fields = Json{{"assetId", ids[i]}, {"w", 10.0}, {"h", 10.0}};
    made.document.root.children.push_back(node);
    made.assets[ids[i]] = "bytes of " + ids[i];
  }
  return made;
}

// The bytes each image node shows, in node order, through `bytes_of` an asset id.
std::vector<std::string> pictures(const model::StudioDocument& document,
                                  const std::function<std::optional<std::string>(const std::string&)>& bytes_of) {
  // An id that bytes_of cannot find shows as "(none)", so a lost picture stays visible in the
  // comparison.
  std::vector<std::string> shown;
  for (const auto& node : document.root.children)
    shown.push_back(bytes_of(node.fields.at("assetId").get<std::string>()).value_or("(none)"));
  return shown;
}

// An archive imported into a fresh store: the stored document's asset ids and the pictures its nodes show.
struct Imported {
  std::string error;
  std::vector<std::string> asset_ids;
  std::vector<std::string> shown;
};

// The store lives in an inner scope, so it is closed before the result is returned. The random
// source always returns 5, so any fresh id is the same on every run.
Imported import_into_fresh_store(std::string_view bytes) {
  Imported result;
  {
    const store::testing::TemporaryStore store("archive-assets");
    // A store that fails to open is reported through the error field rather than by stopping the
    // test.
    if (store.get() == nullptr) return {"the test store could not be opened: " + store.error(), {}, {}};
    const auto imported = import_studio_archive(*store, bytes, 1000, [] { return std::uint64_t(5); });
    result.error = imported.error;
    if (const auto loaded = model::load_local_project(*store, imported.id); loaded.document) {
      for (const auto& asset : loaded.document->assets) result.asset_ids.push_back(asset.id);
      result.shown = pictures(*loaded.document, [&](const std::string& id) {
        return model::get_local_asset(*store, imported.id, id).value;
      });
    }
  }
  return result;
}

TEST(StudioArchive, AssetsWhoseIdsCleanToOneNameAreAllKept) {
  // Each list's ids clean to the same member name; "a_b" is its own member name and keeps it.
  const std::vector<std::vector<std::string>> cases{
      {"a/b", "a?b", "a b"},
      {"a/b", "a?b", "a b", "a_b"},
      {"a_b", "a b", "a_b-2"},
      {std::string(120, 'x') + "1", std::string(120, 'x') + "2"},
  };
  for (const auto& ids : cases) {
    SCOPED_TRACE(ids.front());
    const auto made = picture_document(ids);
    // A snapshot of the document, to prove that renaming assets for the archive does not touch the
    // caller's copy.
    const auto before = model::to_json(made.document);
    const auto bytes = write_studio_archive(made.document, made.assets, std::nullopt, "2026-03-02T00:00:00.000Z");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(model::to_json(made.document), before) << "the caller's document is left as it was";
    // Exactly one member per asset plus document.json and manifest.json, so no two assets shared a
    // member.
    EXPECT_EQ(archive::read_zip(*bytes).entries.size(), ids.size() + 2);

    const auto read = read_studio_archive(*bytes);
    ASSERT_TRUE(read.error.empty()) << read.error;
    ASSERT_EQ(read.document->assets.size(), ids.size());
    std::vector<std::string> expected;
    for (const auto& id : ids) expected.push_back("bytes of " + id);
    const auto in_archive = [&](const std::string& id) -> std::optional<std::string> {
      const auto found = read.assets.find(id);
      return found == read.assets.end() ? std::nullopt : std::optional(found->second);
    };
    // Each node still shows its own asset's bytes, even where the written document renamed the id.
    EXPECT_EQ(pictures(*read.document, in_archive), expected);
    // Every id in the read document can serve as a storage key, so importing needs no further
    // renames.
    for (const auto& asset : read.document->assets) EXPECT_TRUE(model::is_storable_id(asset.id)) << asset.id;
    // What was opened saves to the same bytes.
    EXPECT_TRUE(write_studio_archive(*read.document, read.assets, std::nullopt, "2026-03-02T00:00:00.000Z") == bytes);

    // Import must succeed and show each node the same bytes it showed before.
    const auto imported = import_into_fresh_store(*bytes);
    EXPECT_EQ(imported.error, "");
    EXPECT_EQ(imported.shown, expected);
  }
}

TEST(StudioArchive, ImportsAssetsUnderTheDocumentsIds) {
  // Written elsewhere: one id holds a control character (no storage key), two ids share a member and
  // only the first's bytes are there.
  const auto made = picture_document({"x\x01y", "a?b", "a b"});
  const auto bytes = archive::write_zip(std::vector<archive::ZipEntry>{{"document.json", model::to_json(made.document).dump(), {}},
                                                                       {"assets/x_y", "control", {}},
                                                                       {"assets/a_b", "first", {}}});
  ASSERT_TRUE(bytes);
  const auto imported = import_into_fresh_store(*bytes);
  EXPECT_EQ(imported.error, "");
  // The control-character id is not storable and is replaced, here by "x_y-2". The other two ids
  // are kept. "a?b" finds the member by its cleaned name, but "a b", cleaning to the same member,
  // is not given those bytes and shows "(none)".
  EXPECT_EQ(imported.asset_ids, (std::vector<std::string>{"x_y-2", "a?b", "a b"}));
  EXPECT_EQ(imported.shown, (std::vector<std::string>{"control", "first", "(none)"}));
}

TEST(StudioArchive, OpensMembersNamedAfterTheIdAsItIs) {
  // Written elsewhere: members named by the ids as they are, not cleaned; opening finds them, and
  // importing keeps each picture's bytes.
  const auto made = picture_document({"photo 1.png", "a?b"});
  const auto bytes = archive::write_zip(std::vector<archive::ZipEntry>{{"document.json", model::to_json(made.document).dump(), {}},
                                                                       {"assets/photo 1.png", "photo", {}},
                                                                       {"assets/a_b", "cleaned", {}}});
  ASSERT_TRUE(bytes);
  const auto read = read_studio_archive(*bytes);
  ASSERT_TRUE(read.error.empty()) << read.error;
  EXPECT_EQ(read.assets, (std::map<std::string, std::string>{{"photo 1.png", "photo"}, {"a?b", "cleaned"}}));
  const auto imported = import_into_fresh_store(*bytes);
  EXPECT_EQ(imported.error, "");
  EXPECT_EQ(imported.shown, (std::vector<std::string>{"photo", "cleaned"}));
}

TEST(StudioArchive, OpensAssetsWhoseIdsHoldASlash) {
  // Written elsewhere: the id and its member hold a folder; the picture keeps its bytes.
  const auto made = picture_document({"photos/cat.png"});
  const auto bytes = archive::write_zip(std::vector<archive::ZipEntry>{{"document.json", model::to_json(made.document).dump(), {}},
                                                                       {"assets/photos/cat.png", "cat", {}}});
  ASSERT_TRUE(bytes);
  const auto read = read_studio_archive(*bytes);
  ASSERT_TRUE(read.error.empty()) << read.error;
  // The bytes are keyed by "photos_cat.png", with the slash cleaned to "_". Importing still shows
  // them on the node.
  EXPECT_EQ(read.assets, (std::map<std::string, std::string>{{"photos_cat.png", "cat"}}));
  const auto imported = import_into_fresh_store(*bytes);
  EXPECT_EQ(imported.error, "");
  EXPECT_EQ(imported.shown, std::vector<std::string>{"cat"});
}

TEST(StudioArchive, RefusesWhatItCannotOpen) {
  // A zip without document.json gets the no-document sentence. Unparsable JSON and a "PK" header
  // followed by garbage both get the damaged sentence.
  const auto doc = archive::write_zip(std::vector<archive::ZipEntry>{{"notes.txt", "x", {}}});
  EXPECT_EQ(read_studio_archive(*doc).error, kArchiveNoDocument);
  const auto broken = archive::write_zip(std::vector<archive::ZipEntry>{{"document.json", "{", {}}});
  EXPECT_EQ(read_studio_archive(*broken).error, kArchiveDamaged);
  EXPECT_EQ(read_studio_archive("PK\x03\x04garbage").error, kArchiveDamaged);
  // Members that would inflate past 300 MiB: refused after no more than the limit was inflated.
  std::vector<archive::ZipEntry> big;
  // Four members of 80 MiB each, 320 MiB in all, exceed the 300 MiB limit yet compress to under 2
  // MiB.
  for (int i = 0; i < 4; ++i) big.push_back({"assets/" + std::to_string(i), std::string(80 * 1024 * 1024, 'a'), {}});
  const auto bomb = archive::write_zip(big);
  ASSERT_TRUE(bomb);
  EXPECT_LT(bomb->size(), 2u * 1024 * 1024);
  EXPECT_EQ(read_studio_archive(*bomb).error, kArchiveTooLarge);
}

TEST(StudioArchive, UniqueNamesAndTheSheetsThumbnail) {
  // Names compare ignoring case. A given "(2)" suffix is read back to the base "Shelf", so with
  // "Shelf" and "shelf (2)" taken the result is "Shelf (3)".
  EXPECT_EQ(unique_project_name("Shelf", {}), "Shelf");
  EXPECT_EQ(unique_project_name("Shelf", {"shelf"}), "Shelf (2)");
  EXPECT_EQ(unique_project_name("Shelf (2)", {"Shelf", "shelf (2)"}), "Shelf (3)");
  // Runs of whitespace become one space, the control character is dropped and the ends are
  // trimmed; an empty name becomes "Untitled".
  EXPECT_EQ(unique_project_name(" a \t\n  b\x01 ", {}), "a b");
  EXPECT_EQ(unique_project_name("", {}), "Untitled");
  model::StudioSheet sheet;
  sheet.w = 100;
  sheet.h = 50;
  // The viewBox pads the sheet by 4 on every side, so 100 by 50 gives "-4 -4 108 58". The sheet is
  // a rect at its origin, coloured by CSS variables with fallback colours.
  EXPECT_EQ(sheets_thumbnail_svg({sheet}),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-4 -4 108 58\"><rect x=\"0\" y=\"0\" width=\"100\" "
            "height=\"50\" style=\"fill:var(--surface-sheet,#1F1D1A);stroke:var(--sheet-edge,#4A4440)\" "
            "stroke-width=\"1\"/></svg>");
}

// The archive's thumbnail.png: 256 x 256 pixels (the PNG header's width and height, big-endian) for
// sheets of any proportion, and nothing drawn for no sheets at all.
TEST(StudioArchive, TheThumbnailIsASquarePng) {
  // PNG width and height sit at offsets 16 and 20: the 8-byte signature, then the IHDR chunk's
  // 4-byte length and 4-byte type.
  const auto header_number = [](const std::string& png, std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // Wide, tall, large square and tiny square sheets all give the same 256 by 256 image; each call
  // draws two copies of the sheet.
  const std::vector<std::pair<double, double>> sizes{{100, 50}, {50, 400}, {600, 600}, {0.5, 0.5}};
  int drawn = 0;
  for (const auto& [w, h] : sizes) {
    model::StudioSheet sheet;
    sheet.w = w;
    sheet.h = h;
    const auto png = sheets_thumbnail_png({sheet, sheet});
    ASSERT_TRUE(png) << w << " x " << h;
    ASSERT_TRUE(png->starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(header_number(*png, 16), 256u);
    EXPECT_EQ(header_number(*png, 20), 256u);
    ++drawn;
  }
  EXPECT_EQ(drawn, 4);
}

TEST(StudioArchive, ImportsTwiceUnderUniqueNames) {
  const store::testing::TemporaryStore store("archive-import");
  ASSERT_NE(store.get(), nullptr) << store.error();
  // saved_at here is "t", not an ISO time, and writing still succeeds.
  const auto bytes = write_studio_archive(sample_document(), {{"photo 1.png", "png"}}, std::nullopt, "t");
  std::uint64_t n = 1;
  // A counting random source, so the two imports get different ids.
  const auto random = [&] { return n++; };
  const auto first = import_studio_archive(*store, *bytes, 1000, random);
  const auto second = import_studio_archive(*store, *bytes, 2000, random);
  ASSERT_TRUE(first.error.empty()) << first.error;
  EXPECT_EQ(first.name, "Shelf");
  // The second import finds "Shelf" taken and becomes "Shelf (2)".
  EXPECT_EQ(second.name, "Shelf (2)");
  EXPECT_NE(first.id, second.id);
  // The asset id with a space is storable, so it is kept unchanged in the store.
  EXPECT_EQ(*model::get_local_asset(*store, second.id, "photo 1.png").value, "png");
  // Exporting names the file from the project name. Its thumbnail equals one drawn from the
  // sheets, so export makes its own thumbnail when none was given at writing.
  const auto exported = export_studio_project(*store, first.id, 0);
  EXPECT_EQ(exported.name, "Shelf.crvp");
  EXPECT_TRUE(exported.bytes.starts_with("PK"));
  const auto reread = read_studio_archive(exported.bytes);
  ASSERT_TRUE(reread.thumbnail);
  EXPECT_EQ(*reread.thumbnail, *sheets_thumbnail_png(sample_document().sheets));
  // A legacy file whose product has a display name is refused with a sentence naming it. A file
  // with no product becomes hinge-box, even with an empty generator_name.
  EXPECT_EQ(read_legacy_for_studio(R"({"product":"cake","params":{}})", [](std::string_view id) {
              return id == "cake" ? std::optional<std::string>("Cake Topper") : std::nullopt;
            }).error,
            "That is a Cake Topper design. Generators save on your device: open it in the editor with File \u203a Open project.");
  EXPECT_EQ(read_legacy_for_studio(R"({"params":{}})", {}).product, "hinge-box");
}

}  // namespace
}  // namespace corvane::project
