/*
 * Registers three engine commands that take JSON arguments: arranging stored parts, summarizing a
 * layout for fabrication, and listing parts as CSV. Each reads and clamps its inputs here and
 * hands the work to arrange_design, sheet_issues and the summary functions. The nest cache is
 * created once at registration and captured by the arrange command.
 */
#include "studio/fabrication/arrange/arrange_commands.h"

#include <memory>

#include "studio/document/model/json_read.h"
#include "studio/fabrication/arrange/arrange.h"
#include "studio/fabrication/summary/summary.h"

namespace corvane::arrange {

namespace {

// A missing value or one that is not a list gives no parts.
std::vector<model::Part> parts_of(const Json& list) {
  std::vector<model::Part> parts;
  if (list.is_array())
    for (const Json& stored : list) parts.push_back(model::part_from_json(stored));
  return parts;
}

// Reads the material from the optional "material" object, clamping each number: T to 0.01–1000 mm
// and kerfs to 0–10 mm. ky defaults to kx, so {"kx": 0.2} gives 0.2 in both directions.
summary::SummaryMaterial material_of(const commands::Args& args) {
  summary::SummaryMaterial material{"Material", 3, 0, 0};
  if (!args.has("material")) return material;
  const Json& stored = args.value("material");
  material.name = model::text_or(model::member(stored, "name"), material.name);
  material.T = model::clamped_number(model::member(stored, "T"), 3, 0.01, 1000);
  material.kx = model::clamped_number(model::member(stored, "kx"), 0, 0, 10);
  material.ky = model::clamped_number(model::member(stored, "ky"), material.kx, 0, 10);
  return material;
}

}  // namespace

void register_arrange_commands(commands::CommandTable& table) {
  // Shared by every call (the cache locks itself), so arranging the same parts again nests nothing.
  auto cache = std::make_shared<nesting::NestCache>();
  table.add("arrange_parts", [cache](const commands::Args& args) -> commands::CommandOutcome {
    DesignSource design;
    design.params = model::DesignParams(args.object("params"));
    // Because the design cannot scale, a "sheets" fit falls back to automatic and every build uses
    // scale 1.
    design.can_scale = false;
    std::vector<model::Part> parts = parts_of(args.value("parts"));
    // The build returns the stored parts whatever the params or scale.
    design.build = [parts](const model::DesignParams&, double) {
      model::BuildResult out;
      out.parts = parts;
      return out;
    };
    Arrangement arrangement = arrange_design(design, *cache);
    // Setting and geometry faults come back as an "invalid" command error carrying the
    // arrangement's sentence.
    if (arrangement.error) return commands::CommandError{"invalid", *arrangement.error};
    Json answer = to_json(arrangement);
    answer["issues"] = model::to_json(sheet_issues(design, arrangement));
    return answer;
  });

  table.add("fabrication_summary", [](const commands::Args& args) -> commands::CommandOutcome {
    model::Layout layout = model::layout_from_json(args.object("layout"));
    summary::SummaryRequest request;
    request.product = model::text_or(model::member(args.all(), "product"), "");
    // Points at the local layout, which outlives the summarize call.
    request.layout = &layout;
    // Bed sides are clamped to 1–100000 mm and scale to 0.01–100, with defaults of 600, 400 and 1.
    request.bedW = model::clamped_number(model::member(args.all(), "bedW"), 600, 1, 100000);
    request.bedH = model::clamped_number(model::member(args.all(), "bedH"), 400, 1, 100000);
    request.material = material_of(args);
    request.scale = model::clamped_number(model::member(args.all(), "scale"), 1, 0.01, 100);
    summary::FabricationSummary result = summary::summarize(request);
    Json answer = summary::to_json(result);
    summary::UsedSize used = summary::used_size(result);
    answer["usedSize"] = {{"parts", used.parts}, {"text", used.text}};
    return answer;
  });

  table.add("parts_list", [](const commands::Args& args) -> commands::CommandOutcome {
    std::string title = model::text_or(model::member(args.all(), "title"), "Parts list");
    return Json{{"csv", summary::parts_list_csv(parts_of(args.value("parts")), title, material_of(args))}};
  });
}

}  // namespace corvane::arrange
