/*
 * Registers the generator commands the editor page calls on a command table. They fall into
 * groups: listing and schema, live updates, presets, randomising and fixes, exports and parts
 * lists, cached thumbnails and picker drawings, batches per name with progress and cancel, and the
 * "nest tighter" queue. Most handlers go through for_generator, which resolves the `id` argument
 * to a definition, and params_arg, which merges the sent record. Every handler builds through one
 * ContextSource that pairs the shared font library with a nest cache only the nesting queue fills.
 * State that must outlive a single call is held in shared_ptrs captured by the handlers: the
 * newest-request tracker, the running batches, the drawing caches and the queue.
 */
#include "studio/generators/registry/commands.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "studio/document/model/base64.h"
#include "studio/document/model/ids.h"
#include "studio/document/commands/system_sources.h"
#include "studio/document/numbers.h"
#include "studio/document/writers/batch.h"
#include "studio/fabrication/nesting/nest_queue.h"
#include "studio/generators/framework/assembly.h"
#include "studio/generators/framework/lean_layout.h"
#include "studio/generators/framework/names.h"
#include "studio/generators/framework/output.h"
#include "studio/generators/framework/randomise.h"
#include "studio/generators/framework/record.h"
#include "studio/generators/registry/registry.h"
#include "studio/hinges/ornaments/catalogue_commands.h"
#include "studio/workers/newest.h"

namespace corvane::generators {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;
using ContextSource = std::function<BuildContext()>;
using Handler = std::function<CommandOutcome(const Definition&, const Args&)>;

// The error kind "invalid", with the message and every other field left empty.
CommandError invalid(std::string message) { return CommandError{"invalid", std::move(message), {}, {}, {}}; }

// A handler for one built generator, named by the argument `id`.
commands::CommandHandler for_generator(Handler handler) {
  // Any id that has no definition yet, or no entry at all, is answered with the unavailable
  // sentence. The id is cut to 80 bytes before it goes into that sentence.
  return [handler = std::move(handler)](const Args& args) -> CommandOutcome {
    const std::string id = args.text("id");
    const Definition* definition = find_definition(id);
    if (definition == nullptr) return invalid(unavailable_text(id.substr(0, 80)));
    return handler(*definition, args);
  };
}

// The record of the call; `v` names the version a stored record was written under, so it is upgraded
// first.
model::DesignParams params_arg(const Definition& definition, const Args& args) {
  std::optional<int> version;
  // v counts only when it is an integer; it is clamped to 0..1000, so 5000 becomes 1000. A v sent
  // as a string is ignored and the record merges as current. A call without params gets the
  // defaults.
  if (args.has("v") && args.value("v").is_number_integer()) version = static_cast<int>(std::clamp<std::int64_t>(args.integer("v"), 0, 1000));
  return merge(definition, args.has("params") ? args.value("params") : Json::object(), version);
}

std::size_t characters(std::string_view text) {
  // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). "×" is two bytes but
  // counts as one.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

Json field_json(const SchemaField& f) {
  Json out{{"kind", f.kind}, {"key", f.key}, {"label", f.label}, {"help", f.help}, {"advanced", f.advanced}};
  // Only number fields carry min, max and step; unit, int and random are added only when set.
  if (f.kind == "number") {
    out["min"] = f.min;
    out["max"] = f.max;
    out["step"] = f.step;
    if (!f.unit.empty()) out["unit"] = f.unit;
    if (f.integer) out["int"] = true;
    if (f.random) out["random"] = true;
  }
  if (!f.options.empty()) {
    Json options = Json::array();
    // A segmented control is chosen only for at most 4 options whose texts are each at most 16
    // characters. Five options, or one text of 17 characters, give a dropdown.
    bool short_texts = f.options.size() <= 4;
    for (const SchemaOption& o : f.options) {
      Json option{{"v", o.value}, {"text", o.text}};
      if (!o.title.empty()) option["title"] = o.title;
      options.push_back(std::move(option));
      short_texts = short_texts && characters(o.text) <= 16;
    }
    out["options"] = std::move(options);
    out["control"] = short_texts ? "segmented" : "dropdown";
    if (f.rail) out["rail"] = true;
  }
  if (!f.placeholder.empty()) out["placeholder"] = f.placeholder;
  if (f.max_length > 0) out["maxLength"] = f.max_length;
  if (f.multiline) out["multiline"] = true;
  if (!f.sample.empty()) out["sample"] = f.sample;
  return out;
}

// With with_params the preset is merged, so the page gets a complete record rather than the
// preset's partial one. The schema sends presets without params.
Json preset_json(const Definition& definition, const Preset& preset, bool with_params) {
  Json out{{"id", preset.id}, {"name", preset.name}, {"tags", preset.tags}};
  if (!preset.note.empty()) out["note"] = preset.note;
  if (!preset.category.empty()) out["category"] = preset.category;
  if (with_params) out["params"] = merge(definition, preset.params).json();
  return out;
}

Json schema_json(const Definition& d) {
  const GeneratorInfo* info = find_info(d.id);
  Json sections = Json::array(), presets = Json::array();
  for (const SchemaSection& s : d.sections) {
    Json fields = Json::array();
    for (const SchemaField& f : s.fields) fields.push_back(field_json(f));
    sections.push_back(Json{{"id", s.id}, {"title", s.title}, {"open", s.open}, {"help", s.help}, {"step", s.step},
                            {"fields", std::move(fields)}});
  }
  for (const Preset& preset : d.presets) presets.push_back(preset_json(d, preset, false));
  // A field is lockable only when randomisable accepts it for its section's step.
  Json lockable = Json::array();
  for (const SchemaSection& s : d.sections)
    for (const SchemaField& f : s.fields)
      if (randomisable(f, s.step)) lockable.push_back(f.key);
  return Json{{"id", d.id},
              {"name", d.name},
              {"version", d.version},
              {"storageKey", info ? info->storage_key : std::string_view()},
              {"defaults", merge(d, Json::object()).json()},
              {"sections", std::move(sections)},
              {"presets", std::move(presets)},
              {"help", Json{{"intro", d.help.intro}, {"tips", d.help.tips}, {"keywords", d.help.keywords}}},
              {"lockable", std::move(lockable)},
              {"choices", Json{{"machines", machine_profiles_json()}}}};
}

Json list_json() {
  Json generators = Json::array(), gallery = Json::array(), products = Json::array();
  for (const GeneratorInfo& g : generator_infos()) {
    const bool built = find_definition(g.id) != nullptr;
    Json row{{"id", g.id}, {"name", g.name}, {"icon", g.icon}, {"storageKey", g.storage_key}, {"blurb", g.blurb},
             {"built", built}};
    // Only rows that are not built carry the sentence the page shows in their place.
    if (!built) row["notBuilt"] = unavailable_text(g.id);
    generators.push_back(std::move(row));
  }
  for (const std::string_view id : gallery_order()) gallery.push_back(id);
  // Picker products route to "/editor/<product>" whether or not they are built; the generator key
  // is added only when the product names one.
  for (const Product& p : picker_products()) {
    Json row{{"product", p.product}, {"name", p.name}, {"icon", p.icon}, {"blurb", p.blurb}, {"built", p.built},
             {"route", "/editor/" + p.product}};
    if (!p.generator.empty()) row["generator"] = p.generator;
    if (!p.built) row["notBuilt"] = p.name + " is not made yet.";
    products.push_back(std::move(row));
  }
  return Json{{"generators", std::move(generators)}, {"gallery", std::move(gallery)}, {"products", std::move(products)}};
}

// 1 gives "1 sheet"; 0 and 2 give "0 sheets" and "2 sheets".
std::string sheet_count(int n) { return std::to_string(n) + (n == 1 ? " sheet" : " sheets"); }

// Failed or fitless arrangements say "Design size.", and modes other than sheets report the nested
// count. Sheets mode either says the target cannot be met or gives the size and count. Scale
// 0.8765 shows as round_half_up(876.5) / 10 = 87.7, so the text reads "Resized to 87.7 % · 2
// sheets". A scale of 1 reads "Design size · 2 sheets".
std::string sheet_status(const Arranged& a) {
  if (!a.ok() || !a.arrangement.fit) return "Design size.";
  const arrange::FitRecord& fit = *a.arrangement.fit;
  if (fit.mode != model::FitMode::sheets)
    return "Design size, nested on " + sheet_count(fit.sheets) + "." + (fit.fits ? "" : " A part is larger than the sheet.");
  if (!fit.fits)
    return "Does not fit " + sheet_count(fit.target) + " at any size this design can be built at. Use a larger sheet or more sheets.";
  const std::string size = fit.scale < 1 ? "Resized to " + format_number(round_half_up(fit.scale * 1000) / 10) + " %" : "Design size";
  return size + " · " + sheet_count(fit.sheets);
}

// One answer per change: what the panels, the checks and the canvas show for the record.
Json editor_json(const Definition& d, const Arranged& a) {
  // A copy of the definition's view, so the fit.mode narrowing below affects only this answer.
  ViewState view = d.view(a.params);
  // A design is resized to fit sheets only by a generator that knows how to scale it.
  if (!d.scale && find_field(d, "fit.mode") != nullptr) view.options["fit.mode"] = Json::array({"off", "auto"});
  Json stats = Json::array();
  for (const model::StatLine& s : a.result.stats) stats.push_back(Json{{"label", s.label}, {"value", s.value}});
  Json out{{"view", Json{{"visible", view.visible}, {"labels", view.labels}, {"options", view.options}, {"notes", view.notes}}},
           {"fileName", d.file_name(a.params)},
           {"summary", d.summary ? d.summary(a.params) : std::string()},
           {"stats", std::move(stats)},
           {"issues", model::to_json(a.issues)}};
  if (!a.ok()) out["error"] = *a.arrangement.error;
  if (a.result.notice) out["notice"] = *a.result.notice;
  // Assembly steps are sent only for a design that arranged, when the generator has a plan and the
  // plan yields at least one step.
  if (d.assembly_plan && a.ok())
    if (const std::vector<AssemblyStep> steps = assembly_steps(d.assembly_plan(a.params, a.result), a.result); !steps.empty())
      out["assembly"] = to_json(steps);
  // When the record has no bedW or bedH, a 600 × 400 placeholder is used. The layout shows it,
  // labelled "Sheet 600 × 400", when the arrangement failed or laid no sheets.
  const double bed_w = a.params.number("bedW").value_or(600), bed_h = a.params.number("bedH").value_or(400);
  const std::vector<model::SheetRect> bed{{0, 0, bed_w, bed_h, "Sheet " + format_number(bed_w) + " × " + format_number(bed_h)}};
  const bool laid = a.ok() && !a.arrangement.lay.sheets.empty();
  out["layout"] = lean_layout(laid ? &a.arrangement.lay : nullptr, laid ? a.arrangement.lay.sheets : bed);
  // Without a fit record the answer is 0 sheets, not fitting, at scale 1.
  out["sheetCount"] = a.arrangement.fit ? a.arrangement.fit->sheets : 0;
  out["fits"] = a.arrangement.fit ? a.arrangement.fit->fits : false;
  out["scale"] = a.arrangement.fit ? a.arrangement.fit->scale : 1.0;
  out["sheetStatus"] = sheet_status(a);
  return out;
}

// The change laid over the record, key by key (dotted keys reach into objects); a single choice with an
// `apply` goes through it and may bring a toast.
model::DesignParams apply_change(const Definition& d, const model::DesignParams& params, const Json& change,
                                 std::string& toast) {
  // Only a one-key change whose value is a string can go through apply. When apply declines by
  // returning nullopt, the change is laid over the record like any other.
  if (d.apply && change.size() == 1 && change.begin().value().is_string()) {
    if (std::optional<ChoiceApplied> applied = d.apply(params, change.begin().key(), change.begin().value().get<std::string>())) {
      toast = applied->note;
      return merge(d, applied->params);
    }
  }
  Json record = params.json();
  // Later keys are written over earlier ones at the same path, and the whole record is merged once
  // at the end.
  for (const auto& [key, value] : change.items()) record = with_value_at(std::move(record), key, value);
  return merge(d, record);
}

Json bundle_json(const writers::ExportBundle& bundle) {
  // The file data is base64-encoded so binary formats such as PNG survive the JSON answer.
  return Json{{"name", bundle.file.name}, {"data", model::base64_encode(bundle.file.data)}, {"mime", bundle.file.mime},
              {"count", bundle.count}, {"notes", bundle.notes}};
}

// A missing or non-array argument gives an empty list. Non-string items are skipped, and once
// `most` strings are kept the rest are dropped without an error.
std::vector<std::string> strings_arg(const Args& args, std::string_view key, std::size_t most) {
  std::vector<std::string> out;
  if (!args.has(key) || !args.value(key).is_array()) return out;
  for (const Json& item : args.value(key))
    if (item.is_string() && out.size() < most) out.push_back(item.get<std::string>());
  return out;
}

// A record opened again in the editor, with the switches that never survive a reload turned off.
model::DesignParams reloaded(const Definition& d, const model::DesignParams& p) {
  // sheet.labels is always turned off, as well as every key the definition lists in off_on_load.
  Json record = with_value_at(p.json(), "sheet.labels", false);
  for (const std::string& key : d.off_on_load) record = with_value_at(std::move(record), key, false);
  return merge(d, record);
}

// An editor numbers its requests on a channel of its own (`job: {channel, id}`). A record sent only to be
// arranged again is dropped once a newer request of its channel has arrived, before its build and
// after it; a change always runs, as it makes the record the next change builds on.
struct UpdateJob {
  // Cut to 80 bytes by update_job.
  std::string channel;
  std::uint64_t id = 0;
};

// A job needs an object with a string channel and an unsigned integer id. Anything else, such as
// id -1, yields no job, so the request is never dropped as stale.
std::optional<UpdateJob> update_job(const Args& args) {
  if (!args.has("job") || !args.value("job").is_object()) return std::nullopt;
  const Json& job = args.value("job");
  if (!job.contains("channel") || !job["channel"].is_string() || !job.contains("id") || !job["id"].is_number_unsigned())
    return std::nullopt;
  return UpdateJob{job["channel"].get<std::string>().substr(0, 80), job["id"].get<std::uint64_t>()};
}

CommandError superseded() { return CommandError{"superseded", "A newer change replaced this one.", {}, {}, {}}; }

void add_editor_commands(commands::CommandTable& table, const ContextSource& context) {
  // The only editor command with no `id`, so it does not go through for_generator.
  table.add("generator_list", [](const Args&) -> CommandOutcome { return list_json(); });
  table.add("generator_schema", for_generator([](const Definition& d, const Args&) -> CommandOutcome { return schema_json(d); }));
  // One tracker shared by all generator_update calls of this table, across generators, keyed by
  // channel.
  auto newest = std::make_shared<workers::NewestRequests>();
  table.add("generator_update", for_generator([context, newest](const Definition& d, const Args& args) -> CommandOutcome {
    const std::optional<UpdateJob> job = update_job(args);
    // Only requests without a change can be dropped. A change still goes through arrive, so its id
    // counts when later requests are judged.
    const bool droppable = job && !args.has("change");
    const auto stale = [&] { return droppable && !newest->is_newest(job->channel, job->id); };
    if (job && !newest->arrive(job->channel, job->id) && droppable) return superseded();
    model::DesignParams p = params_arg(d, args);
    if (args.has("load") && args.boolean("load")) p = reloaded(d, p);
    // The record is sent back when none was sent or merging altered it, so the page adopts the
    // repaired record. After a change it is always sent.
    bool answer_params = !args.has("params") || p.json() != args.value("params");
    std::string toast;
    if (args.has("change")) {
      Json change = args.object("change");
      // The material argument is folded in only when the change itself touches material.
      if (args.has("material") && change.contains("material")) change = with_material(change, args.object("material"));
      p = apply_change(d, p, change, toast);
      answer_params = true;
    }
    // Staleness is checked before the build to skip it, and again after, so a result overtaken
    // during the build is not sent.
    if (stale()) return superseded();
    const auto started = std::chrono::steady_clock::now();
    const Arranged arranged = arrange_generator(d, p, context());
    // The build's own time, which the editor's pace goes by.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (stale()) return superseded();
    Json out = editor_json(d, arranged);
    out["ms"] = round_to_micron(ms);
    if (answer_params) out["params"] = p.json();
    if (!toast.empty()) out["toast"] = toast;
    return out;
  }));
  table.add("generator_presets", for_generator([](const Definition& d, const Args&) -> CommandOutcome {
    Json presets = Json::array();
    for (const Preset& preset : d.presets) presets.push_back(preset_json(d, preset, true));
    return Json{{"presets", std::move(presets)}};
  }));
  table.add("generator_user_preset", for_generator([](const Definition& d, const Args& args) -> CommandOutcome {
    // The name goes through preset_name, and an absent name is passed as an empty string.
    const std::string name = preset_name(args.has("name") ? args.text("name") : "");
    // The preset gets a fresh random id and the current time. It is returned to the page rather
    // than kept here.
    const Json preset{{"id", model::new_id(commands::system_random)}, {"product", d.id}, {"name", name},
                      {"params", params_arg(d, args).json()}, {"createdAt", model::iso_time(commands::system_now_ms())}};
    return Json{{"preset", preset}, {"message", "Saved “" + name + "” on this device"}};
  }));
}

void add_design_commands(commands::CommandTable& table, const ContextSource& context) {
  table.add("generator_randomise", for_generator([context](const Definition& d, const Args& args) -> CommandOutcome {
    // The seed defaults to 1 and is narrowed to 32 bits, so values beyond that range wrap.
    const auto seed = static_cast<std::uint32_t>(args.has("seed") ? args.integer("seed") : 1);
    // At most 200 locked keys are honoured.
    const RandomiseOutcome r = randomise(d, params_arg(d, args), strings_arg(args, "locked", 200), seed, context());
    return Json{{"params", r.params.json()}, {"message", r.message}, {"changed", r.changed}};
  }));
  table.add("generator_fix", for_generator([context](const Definition& d, const Args& args) -> CommandOutcome {
    const model::DesignParams p = params_arg(d, args);
    // The design is arranged first, so the fix is matched against the issues the current record
    // actually raises.
    const std::vector<model::Issue> issues = arrange_generator(d, p, context()).issues;
    const std::string code = args.text("code"), fix = args.text("fix");
    const auto fixed = model::apply_fix(p, issues, code, fix);
    if (!fixed) return invalid("That fix no longer applies to this design.");
    std::string label;
    // The label comes from the matching issue and fix; it stays empty if none matches, and the
    // last match wins.
    for (const model::Issue& issue : issues)
      for (const model::IssueFix& f : issue.fixes)
        if (issue.code == code && f.id == fix) label = f.label;
    return Json{{"params", merge(d, fixed->json()).json()}, {"applied", label}};
  }));
  table.add("generator_autofix", for_generator([context](const Definition& d, const Args& args) -> CommandOutcome {
    // Each fix is checked by a checker bound to this definition and context.
    const model::AutoFixResult fixed = model::auto_fix_all(params_arg(d, args), checker_of(d, context()));
    return Json{{"params", merge(d, fixed.params.json()).json()}, {"applied", fixed.applied},
                {"message", autofix_message(fixed.applied)}};
  }));
  table.add("generator_export", for_generator([context](const Definition& d, const Args& args) -> CommandOutcome {
    const std::optional<ExportRequest> request = export_request_arg(args);
    if (!request) return invalid("Choose SVG, DXF, PDF, LightBurn, PNG or JPG, at 72, 150, 300 or 600 dpi.");
    // The record is arranged first, and the arrangement is exported in the requested format.
    const writers::ExportBundle bundle = export_generator(d, arrange_generator(d, params_arg(d, args), context()), *request);
    if (bundle.error) return CommandError{"export", *bundle.error, {}, {}, {}};
    return bundle_json(bundle);
  }));
  table.add("generator_parts_list", for_generator([context](const Definition& d, const Args& args) -> CommandOutcome {
    // The parts list is sent as plain text, not base64, with its name and mime type.
    const writers::ExportBundle file = parts_list_file(d, arrange_generator(d, params_arg(d, args), context()));
    if (file.error) return CommandError{"export", *file.error, {}, {}, {}};
    return Json{{"name", file.file.name}, {"mime", file.file.mime}, {"text", file.file.data}};
  }));
}

// Batches under way, by the job name the page gave each: how far they got, and the stop its Cancel
// requests. A new batch under a name still running stops the old one.
struct BatchJobs {
  // done and rows are atomics, so the progress command can read them without the map's lock while
  // the batch writes them.
  struct Running {
    std::stop_source stop;
    std::atomic<std::size_t> done{0}, rows{0};
  };
  std::mutex lock;
  std::map<std::string, std::shared_ptr<Running>, std::less<>> running;

  // A second batch under the same name asks the first to stop and takes its slot. The first keeps
  // running until it sees its stop token. The fresh entry is made before the lock is taken.
  std::shared_ptr<Running> start(const std::string& job) {
    auto fresh = std::make_shared<Running>();
    const std::lock_guard<std::mutex> hold(lock);
    // operator[] inserts an empty slot for a new name, which the next line fills.
    if (auto& slot = running[job]) slot->stop.request_stop();
    running[job] = fresh;
    return fresh;
  }
  // The entry is erased only if it is still this batch's. A stopped older batch that ends after a
  // newer one started does not remove the newer one.
  void end(const std::string& job, const std::shared_ptr<Running>& which) {
    const std::lock_guard<std::mutex> hold(lock);
    if (auto found = running.find(job); found != running.end() && found->second == which) running.erase(found);
  }
  // Returns a shared_ptr, so the caller can keep reading counts after the batch ends and erases
  // its entry.
  std::shared_ptr<Running> find(const std::string& job) {
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = running.find(job);
    return found == running.end() ? nullptr : found->second;
  }
};

// The rows of a batch: a typed list of names, or CSV text with name, date and photo columns.
std::vector<writers::BatchRow> batch_rows(const Args& args, std::optional<std::string>& error) {
  std::vector<writers::BatchRow> rows;
  // Typed names come first, at most kBatchRowsMax of them, and CSV rows are appended after. A CSV
  // error is reported even when some rows were read.
  for (std::string& name : strings_arg(args, "names", kBatchRowsMax)) rows.push_back({std::move(name), "", ""});
  if (args.has("csv")) {
    writers::BatchRows read = writers::read_batch_rows(args.text("csv"));
    error = read.error;
    for (writers::BatchRow& row : read.rows) rows.push_back(std::move(row));
  }
  if (!error && rows.empty()) error = "Add at least one name to the list.";
  return rows;
}

// The pictures chosen for the rows' photo column: {file name: picture data URL}; anything else is left
// out, so its rows say the photo was not chosen.
BatchPhotos batch_photos(const Args& args) {
  BatchPhotos photos;
  if (!args.has("photos") || !args.value("photos").is_object()) return photos;
  // Only string pictures that model::is_safe_picture_href accepts are kept, at most kBatchRowsMax
  // of them. Each is keyed by batch_photo_key of its file name, so rows can find it by their photo
  // column.
  for (const auto& [file, picture] : args.value("photos").items())
    if (picture.is_string() && model::is_safe_picture_href(picture.get_ref<const std::string&>()) && photos.size() < kBatchRowsMax)
      photos.emplace(batch_photo_key(file), picture.get<std::string>());
  return photos;
}

void add_batch_commands(commands::CommandTable& table, const ContextSource& context) {
  auto jobs = std::make_shared<BatchJobs>();
  table.add("generator_batch", for_generator([context, jobs](const Definition& d, const Args& args) -> CommandOutcome {
    const std::optional<ExportRequest> request = export_request_arg(args);
    if (!request) return invalid("Choose SVG, DXF, PDF, LightBurn, PNG or JPG, at 72, 150, 300 or 600 dpi.");
    // A generator with an empty batch setting does not export one design per name.
    if (d.batch.empty()) return invalid(d.name + " does not make one design per name.");
    std::optional<std::string> error;
    const std::vector<writers::BatchRow> list = batch_rows(args, error);
    if (error) return invalid(*error);
    // Without a job name the batch is not tracked, so it cannot be watched or cancelled. The name
    // is cut to 80 bytes.
    const std::string job = args.has("job") ? args.text("job").substr(0, 80) : std::string();
    const std::shared_ptr<BatchJobs::Running> running = job.empty() ? nullptr : jobs->start(job);
    BatchWatch watch;
    if (running) {
      watch.stop = running->stop.get_token();
      // rows is stored before done, so a reader seeing the new done also sees its row count.
      watch.progress = [running](std::size_t done, std::size_t rows) {
        running->rows = rows;
        running->done = done;
      };
    }
    const BatchExport batch = export_batch(d, params_arg(d, args), list, batch_photos(args), *request, context(), watch);
    // The entry is removed whether the batch finished, failed or was cancelled.
    if (running) jobs->end(job, running);
    // A cancellation takes precedence over any error the bundle carries.
    if (batch.cancelled) return CommandError{"cancelled", "Batch cancelled", {}, {}, {}};
    if (batch.bundle.error) return CommandError{"export", *batch.bundle.error, {}, {}, {}};
    Json out = bundle_json(batch.bundle);
    out["status"] = batch.status;
    return out;
  }));
  // How far the batch named `job` got ({done, rows, running}); `cancel` stops it before its next row.
  table.add("generator_batch_progress", [jobs](const Args& args) -> CommandOutcome {
    const std::shared_ptr<BatchJobs::Running> running = jobs->find(args.text("job"));
    // An unknown or finished job reads as not running with zero counts.
    if (!running) return Json{{"done", 0}, {"rows", 0}, {"running", false}};
    // Cancelling only requests the stop; the batch notices it and answers its own call as
    // cancelled.
    if (args.has("cancel") && args.boolean("cancel")) running->stop.request_stop();
    return Json{{"done", running->done.load()}, {"rows", running->rows.load()}, {"running", true}};
  });
}

// Drawings are pure functions of their key, so each is drawn once per table.
struct DrawingCache {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> svg;
};

// The lookup and the store each hold the lock, but drawing happens between them, so a slow drawing
// does not block other lookups. When two calls miss on the same key, both draw. try_emplace keeps
// the first stored drawing, and both answers return that one.
CommandOutcome cached(DrawingCache& cache, const std::string& key, const std::function<std::string()>& draw) {
  {
    const std::lock_guard<std::mutex> hold(cache.lock);
    if (auto found = cache.svg.find(key); found != cache.svg.end()) return Json{{"svg", found->second}};
  }
  std::string svg = draw();  // drawn outside the lock
  const std::lock_guard<std::mutex> hold(cache.lock);
  return Json{{"svg", cache.svg.try_emplace(key, std::move(svg)).first->second}};
}

std::string art_svg(const std::vector<ArtPath>& paths) {
  std::string body;
  for (const ArtPath& path : paths) body += "<path d=\"" + path.d + "\" fill=\"" + path.fill + "\"/>\n";
  // Every picker drawing is wrapped in a 100 × 100 viewBox, with one path element per ArtPath
  // carrying its fill.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">\n" + body + "</svg>\n";
}

void add_drawing_commands(commands::CommandTable& table, const ContextSource& context) {
  table.add("generator_preset_thumbnail",
            for_generator([context, cache = std::make_shared<DrawingCache>()](const Definition& d, const Args& args) -> CommandOutcome {
              const std::string id = args.text("preset");
              const auto preset = std::find_if(d.presets.begin(), d.presets.end(), [&](const Preset& p) { return p.id == id; });
              if (preset == d.presets.end()) return invalid("There is no " + d.name + " preset with that name.");
              // The cache key is "<generator id>/<preset id>". The thumbnail is drawn from the
              // merged preset.
              return cached(*cache, d.id + "/" + id, [&] { return design_thumbnail(d, merge(d, preset->params), context()); });
            }));
  table.add("generator_rail",
            for_generator([context, cache = std::make_shared<DrawingCache>()](const Definition& d, const Args& args) -> CommandOutcome {
              const std::string key = args.text("key"), value = args.text("value");
              const SchemaField* field = find_field(d, key);
              // Only values listed among the field's options are drawn. This also limits the rail
              // cache to those keys.
              const bool option = field != nullptr && std::any_of(field->options.begin(), field->options.end(),
                                                                  [&](const SchemaOption& o) { return o.value == value; });
              if (!option) return invalid("There is no such choice on the pickers above the canvas.");
              return cached(*cache, d.id + "-" + key + "-" + value, [&] {
                // A generator with its own art callback draws the choice directly. Otherwise the
                // defaults are rendered with that single choice applied, and any toast is
                // discarded.
                if (d.art) return art_svg(d.art(key, value));
                std::string toast;
                const model::DesignParams record = apply_change(d, merge(d, Json::object()), Json{{key, value}}, toast);
                return design_thumbnail(d, record, context());
              });
            }));
}

Json queue_json(const nesting::NestQueueState& state) {
  // error is included only when the queue reports one.
  Json out{{"run", state.run}, {"working", state.working}, {"progress", state.progress}, {"stopped", state.stopped}};
  if (!state.error.empty()) out["error"] = state.error;
  return out;
}

// "Nest tighter": the design's nesting requests go to the queue, which works them one at a time while
// the page asks how far it got; the arrangement shows each layout once it is in the shared cache.
void add_nesting_commands(commands::CommandTable& table, const ContextSource& context,
                          std::shared_ptr<nesting::NestQueue> queue) {
  table.add("generator_nest_tighter", for_generator([context, queue](const Definition& d, const Args& args) -> CommandOutcome {
    // The requests are worked out from the merged record and the shared context; a design with no
    // parts gets an error instead of starting the queue.
    std::vector<nesting::NestJob> jobs = nest_requests(d, params_arg(d, args), context());
    if (jobs.empty()) return invalid("There are no parts to nest.");
    queue->start(std::move(jobs));
    return queue_json(queue->state());
  }));
  table.add("nest_tighter_state", [queue](const Args&) -> CommandOutcome { return queue_json(queue->state()); });
  table.add("nest_tighter_stop", [queue](const Args& args) -> CommandOutcome {
    // A negative run number is clamped to 0 before it is passed to stop.
    queue->stop(static_cast<std::uint64_t>(std::max<std::int64_t>(0, args.integer("run"))));
    return queue_json(queue->state());
  });
}

}  // namespace

void register_generator_commands(commands::CommandTable& table, std::shared_ptr<text::FontLibrary> fonts) {
  auto tighter = std::make_shared<nesting::NestCache>();  // filled by the queue only
  // Each call builds a fresh BuildContext of raw pointers. The fonts and cache they point to stay
  // alive because the shared_ptrs are captured here and every handler copies this function.
  const ContextSource context = [fonts, tighter] { return BuildContext{fonts.get(), tighter.get()}; };
  add_editor_commands(table, context);
  add_design_commands(table, context);
  add_drawing_commands(table, context);
  add_batch_commands(table, context);
  // The queue is given the same cache the context hands to builds, so the layouts it finds are
  // used by later arrangements.
  add_nesting_commands(table, context, std::make_shared<nesting::NestQueue>(tighter));
  // Every generator can carry ornaments, so the library comes with them.
  hinges::register_ornament_commands(table);
}

}  // namespace corvane::generators
