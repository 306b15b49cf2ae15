/*
 * Reads and writes Studio projects as zip archives and moves them in and out of the local store.
 * write_studio_archive lays out document.json, one assets/ member per asset with bytes, an
 * optional thumbnail.png, and a manifest.json listing the other members. read_studio_archive
 * inflates only those members, opens the document and matches members back to asset ids.
 * import_studio_archive gives the document a new id and an unused name, stores its assets and
 * saves it, calling delete_local_project on failure. export_studio_project does the reverse, and
 * read_legacy_for_studio checks a JSON project file for the studio.
 */
#include "studio/document/project/studio_archive.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "studio/document/archive/zip.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/local_projects.h"
#include "studio/document/numbers.h"
#include "studio/document/svg_root.h"
#include "studio/document/project/project_file.h"
#include "studio/document/text/shaping.h"
#include "studio/document/writers/raster.h"
#include "studio/document/json_text.h"

namespace corvane::project {
namespace {

constexpr std::string_view kAssetsFolder = "assets/";

// Lowercases through std::tolower byte by byte, so project-name clashes are found regardless of
// case.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string clean_project_name(std::string_view name) {
  std::u32string out;
  bool space = false;
  for (char32_t c : text::decode_utf8_lenient(name)) {
    if (c < 0x20 || c == 0x7F) continue;
    const bool white = c == ' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
    if (white) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out.push_back(' ');
    space = false;
    out.push_back(c);
  }
  if (out.size() > 120) out.resize(120);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? std::string("Untitled") : text::encode_utf8(out);
}

// "Name (3)" -> "Name".
std::string without_counter(const std::string& name) {
  // Needs " (digits)" at the very end. "Name ()" and "Name (x)" stay whole, and only the last " ("
  // counts, so "A (1) (2)" gives "A (1)".
  if (name.size() < 4 || name.back() != ')') return name;
  const auto open = name.rfind(" (");
  if (open == std::string::npos) return name;
  const auto digits = std::string_view(name).substr(open + 2, name.size() - open - 3);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit((unsigned char)c); }))
    return name;
  return name.substr(0, open);
}

// Every name an asset of the document goes by: its ids (listed or used by a node) and their member names.
void add_asset_names(const model::StudioNode& node, std::set<std::string>& names) {
  // Only string assetId fields count. Both the id and its member name are reserved, so a fresh id
  // avoids either.
  if (const auto used = node.fields.find("assetId"); used != node.fields.end() && used->is_string()) {
    names.insert(used->get<std::string>());
    names.insert(asset_member_name(used->get_ref<const std::string&>()));
  }
  for (const auto& child : node.children) add_asset_names(child, names);
}

std::set<std::string> asset_names(const model::StudioDocument& document) {
  std::set<std::string> names;
  for (const auto& asset : document.assets) {
    names.insert(asset.id);
    names.insert(asset_member_name(asset.id));
  }
  add_asset_names(document.root, names);
  return names;
}

// An id that is its own member name and is none of `taken`: "<cleaned id>-2", "-3", ...
std::string fresh_asset_id(std::string_view id, const std::set<std::string>& taken) {
  // The base is cut to 80 characters of safe characters, so "-n" keeps the candidate within
  // asset_member_name's 100-character cap and unchanged by it; "my logo" gives "my_logo-2" when
  // that is free.
  const std::string base = asset_member_name(id).substr(0, 80);
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = base + "-" + std::to_string(n);
    if (!taken.contains(candidate)) return candidate;
  }
}

void rename_asset_references(model::StudioNode& node, const std::string& from, const std::string& to) {
  // Only a field equal to from in full changes.
  if (const auto used = node.fields.find("assetId"); used != node.fields.end() && *used == from) *used = to;
  for (auto& child : node.children) rename_asset_references(child, from, to);
}

// Gives the asset `from` the id `to` in the document's list and in every node that uses it.
void rename_asset(model::StudioDocument& document, const std::string& from, const std::string& to) {
  // Every listed asset with that id is renamed, duplicates included.
  for (auto& asset : document.assets)
    if (asset.id == from) asset.id = to;
  rename_asset_references(document.root, from, to);
}

}  // namespace

// Keeps ASCII letters, digits, '.', '_' and '-'. Every other byte, including each byte of a
// multi-byte character, becomes '_', and the name stops at 100 characters; "a/b c" gives "a_b_c",
// and an empty id gives "asset".
std::string asset_member_name(std::string_view asset_id) {
  std::string name;
  for (char c : asset_id) {
    const bool safe = (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) ||
                      c == '.' || c == '_' || c == '-';
    name += safe ? c : '_';
    if (name.size() == 100) break;
  }
  return name.empty() ? "asset" : name;
}

std::optional<std::string> write_studio_archive(const model::StudioDocument& document,
                                 const std::map<std::string, std::string>& assets,
                                 const std::optional<std::string>& thumbnail_png, std::string_view saved_at) {
  // Each asset needs a member of its own and an id the reader keeps. An id that is its own member name
  // keeps it; another keeps its id unless an earlier asset took the member or the id could not be
  // stored; then the written document gives it a fresh id.
  model::StudioDocument written = document;
  // taken holds every id and member name the document uses, so fresh ids avoid all of them.
  std::set<std::string> taken = asset_names(document);
  std::set<std::string> own_names, members, ids_written;
  // Ids that already are their own member name get first claim on that name, even over assets
  // listed earlier.
  for (const auto& asset : document.assets)
    if (assets.contains(asset.id) && asset_member_name(asset.id) == asset.id) own_names.insert(asset.id);
  std::vector<archive::ZipEntry> asset_entries;
  for (const auto& asset : document.assets) {
    const auto found = assets.find(asset.id);
    // An asset without bytes gets no member and keeps its id; an id listed twice is written once.
    if (found == assets.end() || !ids_written.insert(asset.id).second) continue;
    std::string member = asset_member_name(asset.id);
    // For ids "a b" and "a_b" that both map to member "a_b", "a b" gives way and becomes "a_b-2"
    // even when it comes first. An id that is not storable always takes a fresh one.
    const bool keeps_id = model::is_storable_id(asset.id) && !members.contains(member) &&
                          (member == asset.id || !own_names.contains(member));
    if (!keeps_id) {
      member = fresh_asset_id(asset.id, taken);
      taken.insert(member);
      // Renames go into the written copy only, so the caller's document keeps its ids.
      rename_asset(written, asset.id, member);
    }
    members.insert(member);
    asset_entries.push_back({std::string(kAssetsFolder) + member, found->second, {}});
  }
  std::vector<archive::ZipEntry> entries;
  entries.push_back({"document.json", model::to_json(written).dump(-1, ' ', false, Json::error_handler_t::replace), {}});
  std::move(asset_entries.begin(), asset_entries.end(), std::back_inserter(entries));
  if (thumbnail_png) entries.push_back({"thumbnail.png", *thumbnail_png, {}});
  // The manifest lists the other members by sorted name and is appended last, so it does not list
  // itself.
  Json files = Json::array();
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  for (const auto& name : names) files.push_back(name);
  const Json manifest{{"app", "Corvane Studio"},
                      {"appVersion", "2.0.0"},
                      {"schemaVersion", 1},
                      {"savedAt", saved_at},
                      {"files", files}};
  entries.push_back({"manifest.json", manifest.dump(2), {}});
  // An empty result from write_zip is passed on; export_studio_project reports it as a too-large
  // project.
  return archive::write_zip(entries);
}

StudioArchive read_studio_archive(std::string_view bytes) {
  StudioArchive result;
  // Only the members a Studio archive has are inflated.
  const auto known = [](std::string_view name) {
    return name == "document.json" || name == "manifest.json" || name == "thumbnail.png" ||
           (name.starts_with(kAssetsFolder) && name.size() > kAssetsFolder.size());
  };
  // read_zip enforces the inflated-size and entry-count caps, and its problem chooses between the
  // too-large and damaged messages.
  auto read = archive::read_zip(bytes, {kMaxStudioArchiveInflated, kMaxStudioArchiveEntries, known});
  if (!read) {
    result.error = std::string(*read.problem == archive::ZipProblem::too_large ? kArchiveTooLarge : kArchiveDamaged);
    return result;
  }
  std::optional<std::string> document_text, manifest_text;
  std::map<std::string, std::string> members;  // by the name after "assets/"
  // A repeated name replaces an earlier document, manifest or thumbnail, while for assets emplace
  // keeps the first member.
  for (auto& entry : read.entries) {
    if (entry.name == "document.json") document_text = std::move(entry.bytes);
    else if (entry.name == "manifest.json") manifest_text = std::move(entry.bytes);
    else if (entry.name == "thumbnail.png") result.thumbnail = std::move(entry.bytes);
    else if (entry.name.starts_with(kAssetsFolder) && entry.name.size() > kAssetsFolder.size())
      members.emplace(entry.name.substr(kAssetsFolder.size()), std::move(entry.bytes));
  }
  // Opening renames an id with "/" to its cleaned form; such a member is found under that name too.
  for (const auto& [name, content] : std::map(members))
    if (name.find('/') != std::string::npos) members.emplace(asset_member_name(name), content);
  // document.json is required. manifest.json is optional, but if present it must parse and pass
  // the shape check.
  if (!document_text) {
    result.error = std::string(kArchiveNoDocument);
    return result;
  }
  if (manifest_text) {
    result.manifest = read_json_text(*manifest_text).value;
    if (result.manifest.is_discarded() || model::check_json_shape(result.manifest) != model::JsonShape::ok) {
      result.error = std::string(kArchiveDamaged);
      return result;
    }
  }
  // Only a parse failure is caught here; open_studio_document judges the content and supplies its
  // own message.
  const Json stored = read_json_text(*document_text).value;
  if (stored.is_discarded()) {
    result.error = std::string(kArchiveDamaged);
    return result;
  }
  auto opened = model::open_studio_document(stored);
  if (auto* failure = std::get_if<model::OpenFailure>(&opened)) {
    result.error = failure->message;
    return result;
  }
  result.document = std::get<model::StudioDocument>(std::move(opened));
  // The document names its assets by id; each member goes to the first asset whose id it is (another
  // program may name members by ids as they are) or was made from.
  for (const auto& asset : result.document->assets) {
    // Looks up the id as it is first, then its cleaned member name. Erasing a member that has been
    // used stops a second asset from taking it, and members no asset claims are dropped.
    auto member = members.find(asset.id);
    if (member == members.end()) member = members.find(asset_member_name(asset.id));
    if (member == members.end()) continue;
    result.assets.emplace(asset.id, std::move(member->second));
    members.erase(member);
  }
  return result;
}

// Clashes ignore case. A taken name loses any " (n)" counter and counts up from 2, so importing
// "Plan (2)" when "Plan (2)" exists gives "Plan (3)" if that is free.
std::string unique_project_name(std::string_view name, const std::vector<std::string>& taken) {
  const std::string cleaned = clean_project_name(name);
  const auto is_taken = [&](const std::string& candidate) {
    const auto lowered = lower_ascii(candidate);
    return std::any_of(taken.begin(), taken.end(), [&](const std::string& t) { return lower_ascii(t) == lowered; });
  };
  if (!is_taken(cleaned)) return cleaned;
  const std::string base = without_counter(cleaned);
  for (int n = 2;; ++n) {
    std::string candidate = base + " (" + std::to_string(n) + ")";
    if (!is_taken(candidate)) return candidate;
  }
}

namespace {

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// The sheets' view: their box with a margin of 4 % of the larger extent (at least 1 mm) all round.
struct SheetsView {
  double x = 0, y = 0, w = 0, h = 0, margin = 1;
};

// Non-finite coordinates count as 0. One 100 × 50 sheet at the origin gets a margin of 4, giving
// view (-4, -4, 108, 58). With no sheets the box is the origin with the 1 mm minimum margin,
// giving a 2 × 2 view.
SheetsView sheets_view(const std::vector<model::StudioSheet>& sheets) {
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const auto& s : sheets) {
    min_x = std::min(min_x, finite_or_zero(s.x));
    min_y = std::min(min_y, finite_or_zero(s.y));
    max_x = std::max(max_x, finite_or_zero(s.x) + finite_or_zero(s.w));
    max_y = std::max(max_y, finite_or_zero(s.y) + finite_or_zero(s.h));
  }
  if (sheets.empty()) min_x = min_y = max_x = max_y = 0;
  const double margin = std::max(1.0, 0.04 * std::max(max_x - min_x, max_y - min_y));
  return {min_x - margin, min_y - margin, max_x - min_x + 2 * margin, max_y - min_y + 2 * margin, margin};
}

}  // namespace

std::optional<std::string> sheets_thumbnail_png(const std::vector<model::StudioSheet>& sheets) {
  // 25.6 mm at 254 dpi is 256 pixels a side; the view is centred in the square at its own proportions.
  constexpr double kSideMm = 25.6;
  constexpr int kDpi = 254;
  const SheetsView view = sheets_view(sheets);
  // The longer view side maps to 25.6 mm. A 108 × 58 view gets scale ≈ 0.237, and with a height of
  // ≈ 13.75 mm it is centred at top ≈ 5.93 mm.
  const double scale = kSideMm / std::max(view.w, view.h);
  // Rejects a scale that is zero, negative, infinite or NaN, as when sheet extents overflow to
  // infinity.
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  const double left = (kSideMm - view.w * scale) / 2, top = (kSideMm - view.h * scale) / 2;
  writers::DrawingLayer fill{.id = "sheets", .colour = "#1F1D1A", .paint = writers::LayerPaint::filled};
  // The edge width is a quarter of the margin in view units, scaled to millimetres like the
  // geometry.
  writers::DrawingLayer edge{.id = "edges", .colour = "#4A4440", .stroke_width = view.margin / 4 * scale};
  for (const auto& s : sheets) {
    const double x = left + (finite_or_zero(s.x) - view.x) * scale, y = top + (finite_or_zero(s.y) - view.y) * scale;
    const double w = finite_or_zero(s.w) * scale, h = finite_or_zero(s.h) * scale;
    writers::DrawingItem item;
    // Each sheet is one closed rectangle, added both to the filled layer and to the edge layer
    // after it, so edges draw on top.
    item.lines.push_back({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true});
    fill.items.push_back(item);
    edge.items.push_back(std::move(item));
  }
  writers::Drawing drawing;
  drawing.width = drawing.height = kSideMm;
  drawing.layers = {std::move(fill), std::move(edge)};
  auto picture = writers::rasterize(drawing, "png", kDpi);
  // A rasterize error gives no thumbnail instead of failing the caller.
  if (picture.error) return std::nullopt;
  return std::move(picture.data);
}

std::string sheets_thumbnail_svg(const std::vector<model::StudioSheet>& sheets) {
  const auto finite = finite_or_zero;
  const SheetsView view = sheets_view(sheets);
  const double margin = view.margin;
  // Uses the view box in sheet units directly, so no scaling is needed. The colours are CSS
  // variables with the PNG's colours as fallbacks.
  std::string svg = svg_root({.view_x = view.x, .view_y = view.y, .view_w = view.w, .view_h = view.h});
  for (const auto& s : sheets)
    svg += "<rect x=\"" + format_number(finite(s.x)) + "\" y=\"" + format_number(finite(s.y)) + "\" width=\"" +
           format_number(finite(s.w)) + "\" height=\"" + format_number(finite(s.h)) +
           "\" style=\"fill:var(--surface-sheet,#1F1D1A);stroke:var(--sheet-edge,#4A4440)\" stroke-width=\"" +
           format_number(margin / 4) + "\"/>";
  return svg + "</svg>";
}

ImportedProject import_studio_archive(store::StudioStore& store, std::string_view bytes, std::int64_t now_ms,
                                      const model::RandomSource& random) {
  auto read = read_studio_archive(bytes);
  // A read error returns before the store is touched.
  if (!read.error.empty()) return {{}, {}, read.error};
  auto document = std::move(*read.document);
  const auto listed = model::list_local_projects(store);
  if (!listed) return {{}, {}, listed.error->message};
  std::vector<std::string> taken;
  for (const auto& summary : *listed.value) taken.push_back(summary.name);
  // Every import gets a new local id and a name unused by listed projects, so importing one
  // archive twice makes two projects.
  document.id = model::new_local_id(random);
  document.name = unique_project_name(document.name, taken);
  const std::string now = model::iso_time(now_ms);
  // An id that cannot be a storage key (another program's archive) is given a fresh one.
  std::set<std::string> asset_ids = asset_names(document);
  // read.assets holds only assets that had a matching member; others stay listed without bytes.
  for (const auto& [read_id, asset] : read.assets) {
    std::string id = read_id;
    if (!model::is_storable_id(id)) {
      id = fresh_asset_id(read_id, asset_ids);
      asset_ids.insert(id);
      rename_asset(document, read_id, id);
    }
    // On a failed put, delete_local_project runs for the new id and its result is ignored; the
    // store's message is returned.
    if (auto stored = model::put_local_asset(store, document.id, id, asset); !stored) {
      (void)model::delete_local_project(store, document.id);
      return {{}, {}, stored.error->message};
    }
  }
  // The project is saved last, with an SVG thumbnail of its sheets, and a failure also triggers
  // delete_local_project.
  if (auto saved = model::save_local_project(store, document, sheets_thumbnail_svg(document.sheets), now); !saved) {
    (void)model::delete_local_project(store, document.id);
    return {{}, {}, saved.error->message};
  }
  return {document.id, document.name, {}};
}

ExportedProject export_studio_project(const store::StudioStore& store, std::string_view id, std::int64_t now_ms) {
  const auto loaded = model::load_local_project(store, id);
  // A load error and an absent project give different messages.
  if (loaded.error) return {{}, {}, *loaded.error};
  if (!loaded.document) return {{}, {}, "That Studio project is not on this device."};
  std::map<std::string, std::string> assets;
  for (const auto& asset : loaded.document->assets) {
    auto bytes = model::get_local_asset(store, id, asset.id);
    if (!bytes) return {{}, {}, bytes.error->message};
    // An asset with no stored bytes is left out of the archive, while a read error stops the
    // export.
    if (bytes.value) assets.emplace(asset.id, std::move(*bytes.value));
  }
  // A thumbnail that fails to render is simply left out of the archive.
  auto bytes = write_studio_archive(*loaded.document, assets, sheets_thumbnail_png(loaded.document->sheets),
                                    model::iso_time(now_ms));
  if (!bytes) return {{}, {}, "This project is too large to save as one file."};
  return {std::move(*bytes), save_name(loaded.document->name), {}};
}

// Applies the same UTF-8, byte-order-mark, shape and params checks as recognise_project. A missing
// product counts as hinge-box. A product that generator_name names is refused with a pointer to
// the editor. Only the four listed products are accepted; others get the newer-version message.
LegacyProject read_legacy_for_studio(std::string_view bytes, const GeneratorName& generator_name) {
  const auto not_project = LegacyProject{{}, {}, std::string(kNotAProject)};
  if (!text::decode_utf8(bytes)) return not_project;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  Json file = read_json_text(bytes).value;
  if (file.is_discarded() || !file.is_object() || model::check_json_shape(file) != model::JsonShape::ok)
    return not_project;
  const Json* params = model::member(file, "params");
  if (!params || !params->is_object()) return not_project;
  const std::string product = model::text_or(model::member(file, "product"), "hinge-box");
  if (auto name = generator_name ? generator_name(product) : std::nullopt)
    return {{}, {}, "That is a " + *name + " design. Generators save on your device: open it in the editor with File \u203a Open project."};
  if (product != "hinge-box" && product != "hinge" && product != "letters" && product != "parametric")
    return {{}, {}, "That project was made with a newer version of Corvane."};
  return {product, *params, {}};
}

}  // namespace corvane::project
