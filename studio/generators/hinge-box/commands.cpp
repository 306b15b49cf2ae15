#include "studio/generators/hinge-box/commands.h"

#include "studio/generators/hinge-box/arrange.h"
#include "studio/generators/hinge-box/checks.h"
#include "studio/generators/hinge-box/presets.h"
#include "studio/generators/hinge-box/randomise.h"
#include "studio/generators/hinge-box/sizes.h"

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
