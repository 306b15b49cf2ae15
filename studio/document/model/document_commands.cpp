/*
 * Registers the document model's engine commands on a command table, in four groups: autosave,
 * units and last section; preferences; the local project and asset store; and the commands that
 * need no store, such as documents, node geometry and the palette. register_document_commands
 * fills any empty clock, random source and generator check once, then gives the same completed
 * options to every group, whose handlers capture them by value and the store by reference. Each
 * handler reads its fields from Args, checks them, calls the model and store functions, and
 * answers either a Json result or a CommandError whose kind is "invalid" for bad input or
 * "storage" for a failed store call.
 */
#include "studio/document/model/document_commands.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "studio/document/commands/system_sources.h"
#include "studio/document/model/autosave.h"
#include "studio/document/model/base64.h"
#include "studio/document/model/design_params.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/layers.h"
#include "studio/document/model/local_projects.h"
#include "studio/document/model/node_geometry.h"
#include "studio/document/model/prefs.h"
#include "studio/document/model/studio_document.h"

namespace corvane::model {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

// Node results kept between calls; past this many nodes the cache starts afresh.
constexpr std::size_t kMaxCachedNodes = 20'000;

// Largest asset accepted from the page, in bytes.
constexpr std::size_t kMaxAssetBytes = 64u * 1024 * 1024;

// Wraps a store failure as a "storage" CommandError, using the store's own message when one is
// given and a fixed sentence otherwise, so an empty optional still yields an error with text.
CommandError storage_error(const std::optional<store::StoreError>& error) {
  return {"storage", error ? error->message : "The studio's storage could not be used.", {}, {}, {}};
}

// Every bad-argument answer uses the kind "invalid" with the message as its user sentence and the
// three trailing fields left empty.
CommandError invalid(std::string message) { return {"invalid", std::move(message), {}, {}, {}}; }

// Fills only the hooks left empty: the clock and random source fall back to the system ones and
// the generator check to the id-form test, while hooks the caller set are kept, so tests can fix
// time and ids.
DocumentCommandOptions with_defaults(DocumentCommandOptions options) {
  if (!options.now_ms) options.now_ms = commands::system_now_ms;
  if (!options.random) options.random = commands::system_random;
  if (!options.is_generator) options.is_generator = is_generator_id_form;
  return options;
}

// Answers nothing for a key that is an autosave key under the given generator check, else an
// invalid error; the quoted key is cut to its first 80 characters so a huge argument cannot swell
// the message.
std::optional<CommandError> check_autosave_key(const std::string& key, const GeneratorCheck& is_generator) {
  if (is_autosave_key(key, is_generator)) return std::nullopt;
  return invalid("\"" + key.substr(0, 80) + "\" is not a design's autosave key.");
}

// Reads the "record" object into an AutosaveRecord; when the reader yields nothing, that is
// reported as a record without parameters.
std::variant<AutosaveRecord, CommandError> record_argument(const Args& args) {
  auto record = autosave_record_from_json(args.object("record"));
  if (!record) return invalid("The autosave record has no parameters.");
  return std::move(*record);
}

// Opens a stored document through open_studio_document; a failure's message goes back unchanged as
// an invalid error, and a success is answered in the document's JSON form.
CommandOutcome open_document_outcome(const Json& stored) {
  auto opened = open_studio_document(stored);
  if (auto* failure = std::get_if<OpenFailure>(&opened)) return invalid(failure->message);
  return to_json(std::get<StudioDocument>(opened));
}

// Gathers the model's fixed tables and defaults into one JSON object so the page can read them all
// with a single command; each entry keeps its C++ field under a camelCase key such as autosaveKey.
Json tables_json() {
  Json sections = Json::array();
  for (const SectionInfo& section : kFixedSections)
    sections.push_back(Json{{"key", section.key}, {"title", section.title}, {"product", section.product},
                            {"autosaveKey", section.autosave_key}});
  Json layers = Json::array();
  for (const OutputLayer& layer : kExportLayers)
    layers.push_back(Json{{"key", layer.key}, {"name", layer.name}, {"code", layer.code}, {"color", layer.color},
                          {"generatorName", layer.generator_name}});
  Json cut_layers = Json::array();
  // Cut layers come from default_cut_layers, so the page sees the same defaults that
  // cut_layer_from_json falls back to.
  for (const CutLayer& layer : default_cut_layers()) cut_layers.push_back(to_json(layer));
  Json effects = Json::array();
  for (const EffectKind& kind : kEffectKinds) effects.push_back(Json{{"kind", kind.kind}, {"label", kind.label}});
  Json shortcut_sets = Json::array();
  for (const ShortcutSetName& set : kShortcutSetNames) shortcut_sets.push_back(Json{{"id", set.id}, {"name", set.name}});
  return Json{{"sections", std::move(sections)},
              {"exportLayers", std::move(layers)},
              {"scoreLayer", Json{{"key", kScoreLayer.key}, {"name", kScoreLayer.name}, {"code", kScoreLayer.code},
                                  {"color", kScoreLayer.color}}},
              {"palette", kCutLayerPalette},
              {"cutLayers", std::move(cut_layers)},
              {"effectKinds", std::move(effects)},
              {"shortcutSets", std::move(shortcut_sets)},
              {"defaultPrefs", default_prefs()}};
}

// Turns the create arguments into CreateDocumentOptions; every field is optional, and a missing or
// mistyped one is left at its default rather than rejected.
CreateDocumentOptions create_options(const Args& args, const DocumentCommandOptions& options) {
  const Json& all = args.all();
  CreateDocumentOptions create;
  create.id = text_or(member(all, "id"), "");
  // An absent or empty id gets a fresh random UUID from the injected random source.
  if (create.id.empty()) create.id = new_id(options.random);
  create.name = text_or(member(all, "name"), "");
  // Unlike node geometry below, no mm fallback is applied here; parse_unit's result is passed on
  // as it is.
  create.units = parse_unit(text_or(member(all, "units"), ""));
  // A sheet is used only when given as an object; each side is clamped to 1..1e6, and a missing or
  // non-numeric side becomes 300 or 200, so {"w": 0} gives a sheet 1 wide and 200 high.
  if (const Json* sheet = member(all, "sheet"); sheet != nullptr && sheet->is_object()) {
    SheetSize size;
    size.w = clamped_number(member(*sheet, "w"), 300, 1, 1e6);
    size.h = clamped_number(member(*sheet, "h"), 200, 1, 1e6);
    if (const Json* name = member(*sheet, "name"); name != nullptr && name->is_string()) size.name = name->get<std::string>();
    create.sheet = size;
  }
  if (const Json* orientation = member(all, "orientation"); orientation != nullptr && orientation->is_string())
    create.orientation = orientation->get<std::string>();
  if (const Json* material = member(all, "materialId"); material != nullptr && material->is_string())
    create.materialId = material->get<std::string>();
  if (const Json* machine = member(all, "machineId"); machine != nullptr && machine->is_string())
    create.machineId = machine->get<std::string>();
  if (const Json* origin = member(all, "origin"); origin != nullptr && origin->is_object()) {
    // The origin is kept only for a "generator" or "template" kind with a non-empty id; an unknown
    // kind reads as "blank" and is dropped along with any blank origin.
    const std::string kind = choice_or(member(*origin, "kind"), {"blank", "generator", "template"}, "blank");
    const std::string id = text_or(member(*origin, "id"), "");
    if (kind != "blank" && !id.empty()) create.origin = DocumentOrigin{kind, id};
  }
  // A caller-given "now" text is used as it is; otherwise the injected clock's time is formatted
  // by iso_time.
  create.now = text_or(member(all, "now"), iso_time(options.now_ms()));
  return create;
}

// Commands that remember per-device state in the store; the lambdas hold the store by reference,
// which is why it must outlive the table.
void add_autosave_commands(commands::CommandTable& table, store::StudioStore& store,
                           const DocumentCommandOptions& options) {
  table.add("autosave_state", [&store](const Args& args) -> CommandOutcome {
    // enabled is true only for the on state, and the status sentence is given only when autosave
    // is off by preference; every other state answers an empty status.
    const AutosaveState state = autosave_state(args.boolean("allowed"), load_prefs(store));
    return Json{{"enabled", state == AutosaveState::on},
                {"status", state == AutosaveState::off_by_preference ? kAutosaveOffText : ""}};
  });
  // The key and then the record are checked before anything is written, so a bad argument never
  // reaches the store.
  table.add("autosave_write", [&store, options](const Args& args) -> CommandOutcome {
    const std::string key = args.text("key");
    if (auto problem = check_autosave_key(key, options.is_generator)) return *problem;
    auto record = record_argument(args);
    if (auto* problem = std::get_if<CommandError>(&record)) return *problem;
    // write_autosave is only tested for success, so its failure is answered with the fixed
    // autosave-failed sentence rather than a store message.
    if (!write_autosave(store, key, std::get<AutosaveRecord>(record)))
      return CommandError{"storage", std::string(kAutosaveFailedText), {}, {}, {}};
    return Json{{"status", kAutosavedText}};
  });
  table.add("autosave_mark_good", [&store, options](const Args& args) -> CommandOutcome {
    const std::string key = args.text("key");
    if (auto problem = check_autosave_key(key, options.is_generator)) return *problem;
    auto record = record_argument(args);
    if (auto* problem = std::get_if<CommandError>(&record)) return *problem;
    // Uses write_known_good instead of write_autosave and passes its store error through.
    if (auto written = write_known_good(store, key, std::get<AutosaveRecord>(record)); !written)
      return storage_error(written.error);
    return Json::object();
  });
  table.add("autosave_restore", [&store, options](const Args& args) -> CommandOutcome {
    const std::string key = args.text("key");
    if (auto problem = check_autosave_key(key, options.is_generator)) return *problem;
    const auto record = restore_autosave(store, key);
    // Nothing to restore answers an empty Json value, not an error.
    return record ? to_json(*record) : Json();
  });
  table.add("autosave_crashed", [&store, options](const Args&) -> CommandOutcome {
    // Takes no arguments; the crash is stamped with the injected clock's time.
    if (auto written = record_crash(store, options.now_ms()); !written) return storage_error(written.error);
    return Json::object();
  });
  table.add("units_initial", [&store](const Args&) -> CommandOutcome { return initial_units(store); });
  table.add("units_write", [&store](const Args& args) -> CommandOutcome {
    if (auto written = write_units(store, args.text("units")); !written) return storage_error(written.error);
    return Json::object();
  });
  table.add("last_section_get", [&store, options](const Args&) -> CommandOutcome {
    const auto section = last_section(store, options.is_generator);
    // Answers the remembered section, or an empty Json value when there is none.
    return section ? Json(*section) : Json();
  });
  table.add("last_section_set", [&store, options](const Args& args) -> CommandOutcome {
    const std::string section = args.text("section");
    // Only a known section, judged with the same generator check, is stored; the echoed name is
    // cut to 80 characters.
    if (!is_section(section, options.is_generator)) return invalid("There is no section \"" + section.substr(0, 80) + "\".");
    if (auto written = write_last_section(store, section); !written) return storage_error(written.error);
    return Json::object();
  });
}

void add_prefs_commands(commands::CommandTable& table, store::StudioStore& store, const DocumentCommandOptions& options) {
  table.add("prefs_load", [&store](const Args&) -> CommandOutcome { return load_prefs(store); });
  table.add("prefs_save", [&store](const Args& args) -> CommandOutcome {
    if (auto written = save_prefs(store, args.object("prefs")); !written) return storage_error(written.error);
    // Answers the preferences as load_prefs reads them back after the save, not the argument as
    // sent.
    return load_prefs(store);
  });
  table.add("editor_prefs_save", [&store](const Args& args) -> CommandOutcome {
    auto saved = save_editor_prefs(store, args.object("editor"));
    if (!saved) return storage_error(saved.error);
    // On success the saved editor preferences are moved out of the result and returned.
    return std::move(*saved.value);
  });
  table.add("prefs_use_generator", [&store, options](const Args& args) -> CommandOutcome {
    // Records the generator id as recently used, stamped with the injected clock, then saves the
    // whole preference object and answers the version that was saved.
    const Json prefs = with_recent_generator(load_prefs(store), args.text("id"), iso_time(options.now_ms()));
    if (auto written = save_prefs(store, prefs); !written) return storage_error(written.error);
    return prefs;
  });
}

void add_local_store_commands(commands::CommandTable& table, store::StudioStore& store,
                              const DocumentCommandOptions& options) {
  table.add("local_project_save", [&store, options](const Args& args) -> CommandOutcome {
    // The document is opened before saving, so only a document that open_studio_document accepts
    // reaches the store, and its id must also pass is_storable_id.
    auto opened = open_studio_document(args.object("doc"));
    if (auto* failure = std::get_if<OpenFailure>(&opened)) return invalid(failure->message);
    const StudioDocument& document = std::get<StudioDocument>(opened);
    if (!is_storable_id(document.id)) return invalid("This project's id cannot be stored on this device.");
    std::optional<std::string> thumbnail;
    // An absent "thumbnail" leaves the optional empty, while a present one is read with
    // text_or_null, so "not given" stays distinct from any given value.
    if (args.has("thumbnail")) thumbnail = args.text_or_null("thumbnail");
    if (auto written = save_local_project(store, document, thumbnail, iso_time(options.now_ms())); !written)
      return storage_error(written.error);
    return Json{{"id", document.id}};
  });
  table.add("local_project_load", [&store](const Args& args) -> CommandOutcome {
    LoadedProject loaded = load_local_project(store, args.text("id"));
    // A load error is answered as invalid rather than storage, and a missing project as an empty
    // Json value.
    if (loaded.error) return invalid(*loaded.error);
    return loaded.document ? to_json(*loaded.document) : Json();
  });
  table.add("local_project_list", [&store](const Args&) -> CommandOutcome {
    auto listed = list_local_projects(store);
    if (!listed) return storage_error(listed.error);
    Json entries = Json::array();
    // Each stored summary becomes one entry, in the order list_local_projects gives.
    for (const LocalProjectSummary& summary : *listed.value) entries.push_back(to_json(summary));
    return entries;
  });
  table.add("local_project_touch", [&store, options](const Args& args) -> CommandOutcome {
    auto touched = touch_local_project(store, args.text("id"), iso_time(options.now_ms()));
    if (!touched) return storage_error(touched.error);
    // Answers whether a project was touched, stamping it with the injected clock's time.
    return Json{{"touched", *touched.value}};
  });
  table.add("local_project_delete", [&store](const Args& args) -> CommandOutcome {
    if (auto removed = delete_local_project(store, args.text("id")); !removed) return storage_error(removed.error);
    return Json::object();
  });
  table.add("local_asset_put", [&store](const Args& args) -> CommandOutcome {
    const std::string encoded = args.text("bytes");
    // Estimates the decoded size from the text length before decoding, so an oversized picture is
    // refused without allocating its bytes: every 4 characters give 3 bytes, and 89,478,488
    // characters estimate to 67,108,866 bytes, just over the 64 MiB limit.
    if (encoded.size() / 4 * 3 > kMaxAssetBytes) return invalid("This picture is too large to keep with the project.");
    const auto bytes = base64_decode(encoded);
    if (!bytes) return invalid("The picture's bytes are not valid Base64.");
    if (auto written = put_local_asset(store, args.text("projectId"), args.text("assetId"), *bytes); !written)
      return storage_error(written.error);
    // Answers the decoded byte count, not the length of the Base64 text.
    return Json{{"bytes", bytes->size()}};
  });
  table.add("local_asset_get", [&store](const Args& args) -> CommandOutcome {
    auto bytes = get_local_asset(store, args.text("projectId"), args.text("assetId"));
    if (!bytes) return storage_error(bytes.error);
    // A missing asset answers an empty Json value; a found one goes back as Base64 text.
    return bytes.value ? Json(base64_encode(*bytes.value)) : Json();
  });
}

// {node, links?: [node], units?} -> the node's geometry after its effects, in its own coordinates.
CommandOutcome node_geometry_outcome(const Args& args, NodeGeometryCache& cache) {
  // The main node must open or the call fails; linked nodes that fail to open are skipped without
  // an error.
  auto opened = open_studio_node(args.object("node"));
  if (auto* failure = std::get_if<OpenFailure>(&opened)) return invalid(failure->message);
  const StudioNode& node = std::get<StudioNode>(opened);
  std::vector<StudioNode> links;
  if (const Json* stored = member(args.all(), "links"); stored != nullptr && stored->is_array())
    for (const Json& link : *stored) {
      auto read = open_studio_node(link);
      if (auto* linked = std::get_if<StudioNode>(&read)) links.push_back(std::move(*linked));
    }
  // Linear search of the opened links by id; the returned pointers point into links, which stays
  // alive for the whole evaluate call.
  const NodeLookup lookup = [&links](std::string_view id) -> const StudioNode* {
    for (const StudioNode& link : links)
      if (link.id == id) return &link;
    return nullptr;
  };
  // A missing or unknown unit name falls back to mm.
  const Unit unit = parse_unit(text_or(member(args.all(), "units"), "mm")).value_or(Unit::mm);
  // The cache gets the unit as its name plus the scale factor from unit_factor, and its result is
  // converted to JSON.
  return to_json(*cache.evaluate(node, lookup, {std::string(unit_name(unit)), unit_factor(unit)}));
}

// Commands that need no store; one node-geometry cache is made per registration, bounded by
// kMaxCachedNodes and built with the caller's library shapes and effect engines.
void add_document_commands(commands::CommandTable& table, const DocumentCommandOptions& options) {
  // Shared by the calls of one table, which may run on several threads at once.
  auto geometry_cache = std::make_shared<NodeGeometryCache>(kMaxCachedNodes, options.library_shapes, options.effects);
  // The shared pointer is captured by value, so the cache lives as long as any copy of this
  // handler.
  table.add("studio_node_geometry", [geometry_cache](const Args& args) -> CommandOutcome {
    return node_geometry_outcome(args, *geometry_cache);
  });
  table.add("document_model_tables", [](const Args&) -> CommandOutcome { return tables_json(); });
  table.add("studio_document_create", [options](const Args& args) -> CommandOutcome {
    // Creation goes through create_options, so a new document's id and time come from the injected
    // hooks unless the arguments give them.
    return to_json(create_studio_document(create_options(args, options)));
  });
  table.add("studio_document_open", [](const Args& args) -> CommandOutcome { return open_document_outcome(args.value("doc")); });
  table.add("new_local_id", [options](const Args&) -> CommandOutcome { return new_local_id(options.random); });
  table.add("sheet_options_clean", [](const Args& args) -> CommandOutcome { return to_json(clean_extras(args.value("sheet"))); });
  table.add("job_options_clean", [](const Args& args) -> CommandOutcome { return to_json(clean_job(args.value("job"))); });
  table.add("design_keep_setup", [](const Args& args) -> CommandOutcome {
    const Json& previous = args.object("previous");
    const Json& next = args.object("next");
    // Both setting objects are checked against the default JsonLimits before any DesignParams is
    // built from them, so a deeply nested or huge value is refused up front.
    if (check_json_shape(previous) != JsonShape::ok || check_json_shape(next) != JsonShape::ok)
      return invalid("These design settings are nested too deeply to read.");
    return keep_setup(DesignParams(previous), DesignParams(next)).json();
  });
  table.add("palette_lookup", [](const Args& args) -> CommandOutcome {
    const std::string color = args.text("color");
    // Answers both the exact palette index, -1 when the colour is not in the palette, and the
    // nearest one, 0 when the colour cannot be parsed.
    return Json{{"index", palette_index(color)}, {"nearest", nearest_palette_index(color)}};
  });
}

}  // namespace

void register_document_commands(commands::CommandTable& table, store::StudioStore& store,
                                DocumentCommandOptions options) {
  // Defaults are filled once here, so every group below captures the same completed options.
  const DocumentCommandOptions ready = with_defaults(std::move(options));
  add_autosave_commands(table, store, ready);
  add_prefs_commands(table, store, ready);
  add_local_store_commands(table, store, ready);
  add_document_commands(table, ready);
}

}  // namespace corvane::model
