#include "studio/generators/hinge-box/commands.h"

#include <map>
#include <memory>
#include <mutex>

#include "studio/document/model/base64.h"
#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/checks.h"
#include "studio/generators/hinge-box/editing.h"
#include "studio/generators/hinge-box/export.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/generators/hinge-box/randomise.h"
#include "studio/generators/hinge-box/sizes.h"
#include "studio/generators/hinge-box/thumbnail.h"

namespace corvane::hingebox {
namespace {

using commands::Args;
using commands::CommandError;
using commands::CommandOutcome;

BoxParams paramsArg(const Args& args) {
  return args.has("params") ? overlay(defaults(), args.object("params")) : defaults();
}

Json presetJson(const HingePreset& preset) {
  const BoxParams p = presetParams(preset);
  return Json{{"id", preset.id}, {"name", preset.name}, {"note", preset.note}, {"group", presetGroup(p)},
              {"thumbnail", "/presets/hinge/" + std::string(preset.id) + ".svg"}, {"params", to_json(p)}};
}

// The export's format and options; an unknown format or resolution is refused, not replaced.
std::optional<ExportRequest> exportRequestArg(const Args& args) {
  ExportRequest request;
  if (args.has("format")) request.format = args.text("format");
  if (request.format != "svg" && request.format != "png" && request.format != "jpg") return std::nullopt;
  if (args.has("split")) request.split = args.boolean("split");
  if (args.has("dpi")) {
    const std::int64_t dpi = args.integer("dpi");
    if (dpi != 72 && dpi != 150 && dpi != 300 && dpi != 600) return std::nullopt;
    request.dpi = static_cast<int>(dpi);
  }
  return request;
}

}  // namespace

Json arrangedJson(const Arranged& a) {
  Json out{{"params", to_json(a.params)}, {"result", model::to_json(a.result)}, {"fileName", fileBaseName(a.params)}};
  if (a.model.ok()) {
    const Model& m = a.model;
    out["model"] = Json{{"R", m.R},
                        {"rN", m.rN},
                        {"L", m.L},
                        {"hBody", m.hBody},
                        {"zoneLen", m.zoneLen},
                        {"columns", m.cols.size()},
                        {"verdict", hinges::verdictId(m.analysis.verdict)},
                        {"rMin", m.analysis.rMin},
                        {"ratio", m.analysis.ratio},
                        {"barW", m.analysis.barW}};
    if (m.flip) out["model"]["flip"] = Json{{"angle", m.flip->angle}, {"band", m.flip->band}, {"from", m.flip->from}, {"to", m.flip->to}};
  }
  out["issues"] = model::to_json(boxChecks(a));
  if (a.lay) out["layout"] = model::to_json(*a.lay);
  out["sheets"] = a.sheets;
  out["fits"] = a.fits;
  out["scale"] = a.scale;
  return out;
}

void register_hingebox_commands(commands::CommandTable& table) {
  table.add("hingebox_merge", [](const Args& args) -> CommandOutcome {
    return to_json(mergeParams(args.has("stored") ? args.value("stored") : Json::object()));
  });
  table.add("hingebox_build", [](const Args& args) -> CommandOutcome { return arrangedJson(arrangeHinge(paramsArg(args))); });
  table.add("hingebox_arrange", [](const Args& args) -> CommandOutcome { return arrangedJson(arrangeHinge(paramsArg(args))); });
  table.add("hingebox_check", [](const Args& args) -> CommandOutcome {
    return model::to_json(boxChecks(arrangeHinge(paramsArg(args))));
  });
  table.add("hingebox_fix", [](const Args& args) -> CommandOutcome {
    const model::DesignParams params = toDesignParams(paramsArg(args));
    const auto fixed = model::apply_fix(params, checkParams(params), args.text("code"), args.text("fix"));
    if (!fixed) return CommandError{"invalid", "That fix no longer applies to this box.", {}, {}, {}};
    return to_json(fromDesignParams(*fixed));
  });
  table.add("hingebox_autofix", [](const Args& args) -> CommandOutcome {
    const model::AutoFixResult fixed = model::auto_fix_all(toDesignParams(paramsArg(args)), checkParams);
    return Json{{"params", to_json(fromDesignParams(fixed.params))}, {"applied", fixed.applied}};
  });
  table.add("hingebox_randomise", [](const Args& args) -> CommandOutcome {
    std::vector<std::string> locked;
    if (args.has("locked") && args.value("locked").is_array())
      for (const Json& key : args.value("locked"))
        if (key.is_string() && locked.size() < 200) locked.push_back(key.get<std::string>());
    const auto seed = static_cast<std::uint32_t>(args.has("seed") ? args.integer("seed") : 1);
    const RandomiseResult r = randomiseBox(paramsArg(args), locked, seed);
    return Json{{"params", to_json(r.params)}, {"message", r.message}, {"newIdea", r.newIdea}};
  });
  table.add("hingebox_export", [](const Args& args) -> CommandOutcome {
    const std::optional<ExportRequest> request = exportRequestArg(args);
    if (!request)
      return CommandError{"invalid", "Choose SVG, PNG or JPG, at 72, 150, 300 or 600 dpi.", {}, {}, {}};
    const writers::ExportBundle bundle = exportBox(arrangeHinge(paramsArg(args)), *request);
    if (bundle.error) return CommandError{"export", *bundle.error, {}, {}, {}};
    return Json{{"name", bundle.file.name},
                {"data", model::base64_encode(bundle.file.data)},
                {"mime", bundle.file.mime},
                {"count", bundle.count},
                {"notes", bundle.notes}};
  });
  table.add("hingebox_edit", [](const Args& args) -> CommandOutcome {
    return to_json(editParams(paramsArg(args), args.object("change")));
  });
  // Thumbnails are pure functions of the built-in presets, so each is drawn once per table.
  struct ThumbnailCache {
    std::mutex lock;
    std::map<std::string, std::string, std::less<>> svg;
  };
  table.add("hingebox_preset_thumbnail", [cache = std::make_shared<ThumbnailCache>()](const Args& args) -> CommandOutcome {
    const std::string id = args.text("id");
    const HingePreset* preset = findPreset(id);
    if (preset == nullptr) return CommandError{"invalid", "There is no hinge box preset with that name.", {}, {}, {}};
    {
      const std::lock_guard<std::mutex> hold(cache->lock);
      if (auto found = cache->svg.find(id); found != cache->svg.end()) return Json(found->second);
    }
    std::string svg = presetThumbnail(*preset);  // drawn outside the lock
    const std::lock_guard<std::mutex> hold(cache->lock);
    return Json(cache->svg.try_emplace(id, std::move(svg)).first->second);
  });
  table.add("hingebox_presets", [](const Args&) -> CommandOutcome {
    Json list = Json::array();
    for (const HingePreset& preset : hingePresets()) list.push_back(presetJson(preset));
    return list;
  });
  table.add("hingebox_sizes", [](const Args&) -> CommandOutcome {
    Json list = Json::array();
    for (const StandardSize& s : standardSizes())
      list.push_back(Json{{"group", s.group}, {"id", s.id}, {"name", s.name}, {"label", sizeLabel(s)}});
    return list;
  });
  table.add("hingebox_apply_size", [](const Args& args) -> CommandOutcome {
    const StandardSize* size = findSize(args.text("id"));
    if (size == nullptr) return CommandError{"invalid", "There is no standard size with that name.", {}, {}, {}};
    return to_json(applySize(paramsArg(args), *size));
  });
}

}  // namespace corvane::hingebox
