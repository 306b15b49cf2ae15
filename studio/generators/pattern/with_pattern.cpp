/*
 * Adds a cut-out pattern section to any generator Definition by wrapping each of its callbacks.
 * defaults and repair add or normalise the record under "pattern", view appends the section's
 * visible keys, fonts adds the text motif's font, and art draws the kind picker tiles. build runs
 * the base build and then fills the target parts, and check appends the sparse-pattern issue.
 * Every wrapper reads the stored record through pattern_record, which clamps numbers and replaces
 * unknown ids with defaults. The fill takes each part's outline shrunk by a margin, limits it to
 * an optional window, removes the occupied areas, and hands the remaining area to the fretwork
 * filler.
 */
#include "studio/generators/pattern/with_pattern.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "studio/document/geometry/clipping.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/geometry/shapes.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/text_util.h"
#include "studio/document/text/font_file.h"
#include "studio/document/text/layout.h"
#include "studio/hinges/fretwork.h"
#include "studio/hinges/motifs.h"

namespace corvane::generators {
namespace {

using geometry::Point;
using geometry::Polygon;
using geometry::Region;
using model::member;

// These tables pair each stored id with its panel label. one_of accepts only the listed ids, and
// options_of turns the pairs into choice options in this order.
constexpr std::pair<std::string_view, std::string_view> kShapes[] = {
    {"full", "Whole face"}, {"circle", "Circle"}, {"heart", "Heart"}, {"star", "Star"}, {"hexagon", "Hexagon"}, {"diamond", "Diamond"}};
constexpr std::pair<std::string_view, std::string_view> kMarks[] = {{"cut", "Cut out"}, {"engrave", "Engrave"}, {"score", "Score"}};
constexpr std::pair<std::string_view, std::string_view> kGrids[] = {
    {"auto", "Standard"}, {"square", "Square"}, {"brick", "Brick"}, {"half", "Half drop"}, {"mirror", "Mirrored"}};

// In free_area, holes and engraving grow by kPictureRoom. Each cut or score line gets a
// kLineStrip-wide strip, and the shapes from options.keep grow by kKeepOut.
constexpr double kPictureRoom = 0.5;  // mm kept round a part's holes and marks
constexpr double kLineStrip = 2;      // mm, the strip kept clear along a cut or score line
constexpr double kKeepOut = 1;        // mm round keep-out shapes

// Returns the stored id only when the value is a string equal to a listed id. A null, a number or
// an unknown string gives the fallback; for example, mark "etch" gives "cut".
template <std::size_t N>
std::string one_of(const Json* value, const std::pair<std::string_view, std::string_view> (&options)[N], std::string_view fallback) {
  if (value != nullptr && value->is_string())
    for (const auto& [id, label] : options)
      if (id == value->get_ref<const std::string&>()) return std::string(id);
  return std::string(fallback);
}

// The options built here carry no help text.
template <std::size_t N>
std::vector<SchemaOption> options_of(const std::pair<std::string_view, std::string_view> (&options)[N]) {
  std::vector<SchemaOption> out;
  for (const auto& [id, label] : options) out.push_back({std::string(id), std::string(label), {}});
  return out;
}

// Accepts none, the picture and text markers and the library motifs; pattern_record turns any
// other value into heart.
bool is_motif_choice(std::string_view id) {
  return id == "none" || id == hinges::kPictureMotif || id == hinges::kTextMotif || hinges::is_motif(id);
}

// Letters, digits, spaces and _.,()+- only; at most 80 characters.
std::string picture_name(std::string_view stored) {
  std::string kept;
  for (char c : stored) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass unchanged, so multibyte UTF-8 letters survive whole. For
    // example, "my<pic>.png" becomes "mypic.png".
    if (std::isalnum(u) != 0 || u >= 0x80 || std::string_view(" _.,()+-").find(c) != std::string_view::npos) kept += c;
  }
  return std::string(model::first_characters(kept, 80));
}

// Reads the art member field by field with defaults. aspect is 1 within 0.1 to 10, cut is 50
// within 0 to 100, and text is Love, cut to 60 characters.
hinges::MotifArt art_record(const Json& stored) {
  hinges::MotifArt art;
  art.image = model::text_or(member(stored, "image"), "");
  art.aspect = model::clamped_number(member(stored, "aspect"), 1, 0.1, 10);
  art.levels = model::text_or(member(stored, "levels"), "");
  art.name = picture_name(model::text_or(member(stored, "name"), ""));
  art.cut = model::clamped_number(member(stored, "cut"), 50, 0, 100);
  art.invert = model::boolean_or(member(stored, "invert"), false);
  art.text = std::string(model::first_characters(model::text_or(member(stored, "text"), "Love"), 60));
  const std::string font = model::text_or(member(stored, "fontId"), "pacifico");
  // An empty stored font id also becomes pacifico, not only a missing one.
  art.font_id = font.empty() ? "pacifico" : font;
  return art;
}

// Writes back every MotifArt member, so repair always stores a complete art object.
Json to_json(const hinges::MotifArt& art) {
  return Json{{"image", art.image}, {"aspect", art.aspect}, {"levels", art.levels}, {"name", art.name},
              {"cut", art.cut},     {"invert", art.invert}, {"text", art.text},     {"fontId", art.font_id}};
}

// A missing pattern member is read as an empty object, which yields the default record.
PatternRecord record_of(const model::DesignParams& params) {
  const Json* stored = member(params.json(), "pattern");
  return pattern_record(stored != nullptr ? *stored : Json::object());
}

// A tile always needs a picture; a motif needs one only when it uses the picture marker.
bool uses_picture(const PatternRecord& r) {
  return r.pattern == "tile" || (r.pattern == "motif" && r.motif == hinges::kPictureMotif);
}
bool uses_text(const PatternRecord& r) { return r.pattern == "motif" && r.motif == hinges::kTextMotif; }

// Levels are separated by |, so "a|b" counts 2 and an empty string counts 0. The Picture level
// field is shown only when there is more than one level.
std::size_t level_count(const std::string& levels) {
  return levels.empty() ? 0 : static_cast<std::size_t>(std::count(levels.begin(), levels.end(), '|')) + 1;
}

// The fields of the section, in the panel's order.
SchemaSection pattern_section(const std::vector<PatternTarget>& targets, const PatternOptions& options) {
  // The section help falls back to the generic text when options.help is empty. The fields follow
  // in panel order, and visible_keys mirrors that order.
  SchemaSection s{"pattern", "Cut-out pattern",
                  options.help.empty() ? "A decorative pattern cut through the parts you choose (or engraved or scored), clear of "
                                         "their edges, holes and engraving."
                                       : options.help,
                  "design", false, {}};
  SchemaField kind{.kind = "choice", .key = "pattern.pattern", .label = "Pattern",
                   .help = "The shape of the holes; None leaves the parts plain. A motif repeats a shape from the library, or "
                           "your own picture or words; your own tile repeats a whole picture or SVG edge to edge, joined "
                           "across the seams.",
                   .shuffle = true, .rail = true};
  // The pattern choices come from the fretwork kinds; only tile carries a note.
  for (const hinges::FretKindInfo& k : hinges::fret_kinds())
    kind.options.push_back({std::string(k.id), std::string(k.label),
                            k.id == "tile" ? "Upload a picture or SVG; its edges are the repeat" : ""});
  s.fields.push_back(std::move(kind));
  SchemaField motif{.kind = "choice", .key = "pattern.motif", .label = "Motif",
                    .help = "The shape that repeats: one from the library, a picture of yours (traced into outlines) or your own words."};
  // None and the two own-art markers come first, followed by the motif library in its own order.
  motif.options = {{"none", "None", ""},
                   {std::string(hinges::kPictureMotif), "Your picture", "A drawing, logo or photo of yours, traced into outlines"},
                   {std::string(hinges::kTextMotif), "Your text", "Words or initials of your own, in any font"}};
  for (const hinges::MotifInfo& m : hinges::motif_library()) motif.options.push_back({std::string(m.id), std::string(m.label), ""});
  s.fields.push_back(std::move(motif));
  // The art fields are marked randomised false, so they stay out of randomisation.
  s.fields.push_back({.kind = "image", .key = "pattern.art.image", .label = "Motif picture",
                      .help = "A drawing, logo or photo (JPEG, PNG or WebP) or an SVG file; it is traced here, in your browser, "
                              "into outlines that are engraved, scored or cut like the other motifs. As your own tile, the "
                              "picture's edges (an SVG's viewBox) are the repeat, so a seamless design joins up with its neighbours.",
                      .randomised = false});
  s.fields.push_back({.kind = "number", .key = "pattern.art.cut", .label = "Picture level",
                      .help = "Which parts of the picture make the motif: a low level keeps only the darkest parts, a high one "
                              "takes in lighter tones too.",
                      .unit = "%", .min = 0, .max = 100, .step = 1, .randomised = false});
  s.fields.push_back({.kind = "toggle", .key = "pattern.art.invert", .label = "Use the light parts",
                      .help = "Makes the motif from the picture's light parts, for a light drawing on a dark background.",
                      .randomised = false});
  s.fields.push_back({.kind = "text", .key = "pattern.art.text", .label = "Motif text",
                      .help = "Words or initials used as the motif; press Enter for a new line.", .randomised = false,
                      .placeholder = "Initials, a word or a date", .max_length = 60, .multiline = true});
  s.fields.push_back({.kind = "font", .key = "pattern.art.fontId", .label = "Motif font",
                      .help = "The typeface of the motif text (the same fonts as Letters).", .randomised = false, .sample = "Love"});
  SchemaField grid{.kind = "choice", .key = "pattern.grid", .label = "Repeat",
                   .help = "How the shapes repeat: the standard grid (offset rows for a motif, edge to edge for a tile), square, "
                           "brick, half drop or mirrored neighbours."};
  grid.options = options_of(kGrids);
  s.fields.push_back(std::move(grid));
  s.fields.push_back({.kind = "number", .key = "pattern.turn", .label = "Turn", .help = "Turns every motif by this angle.",
                      .unit = "deg", .min = -180, .max = 180, .step = 5, .integer = true});
  // With a single target the Put it on field is left out, and visible_keys omits it as well; r.on
  // then keeps its stored value, all by default.
  if (targets.size() > 1) {
    SchemaField on{.kind = "choice", .key = "pattern.on", .label = "Put it on", .help = options.on_help};
    on.options.push_back({"all", "All of them", ""});
    for (const PatternTarget& t : targets) on.options.push_back({t.v, t.text, ""});
    s.fields.push_back(std::move(on));
  }
  SchemaField shape{.kind = "choice", .key = "pattern.shape", .label = "Shape",
                    .help = "Fill the whole face, or only a shape in its middle: a circle, heart, star, hexagon or diamond."};
  shape.options = options_of(kShapes);
  s.fields.push_back(std::move(shape));
  s.fields.push_back({.kind = "number", .key = "pattern.size", .label = "Shape size",
                      .help = "The shape's size as a share of the face.", .unit = "%", .min = 20, .max = 100, .step = 1});
  SchemaField mark{.kind = "choice", .key = "pattern.mark", .label = "Mark",
                   .help = "Cut the pattern through, engrave it, or score its outlines. Engraved and scored patterns keep the "
                           "part closed and strong."};
  mark.options = options_of(kMarks);
  s.fields.push_back(std::move(mark));
  s.fields.push_back({.kind = "number", .key = "pattern.cell", .label = "Pattern size",
                      .help = "How far the pattern repeats; larger shapes cut faster.", .unit = "mm", .min = 4, .max = 120, .step = 0.5});
  s.fields.push_back({.kind = "number", .key = "pattern.bar", .label = "Bar width",
                      .help = options.bar_help.empty()
                                  ? "The narrowest material left between holes; keep it at least the material thickness for wood."
                                  : options.bar_help,
                      .unit = "mm", .min = 0.5, .max = 20, .step = 0.25});
  return s;
}

// The keys of the section's fields this record shows.
std::vector<std::string> visible_keys(const PatternRecord& r, std::size_t targets) {
  // The keys follow pattern_section's order. A none pattern shows only the kind choice.
  std::vector<std::string> keys{"pattern.pattern"};
  if (r.pattern == "none") return keys;
  const bool motif = r.pattern == "motif";
  if (motif) keys.push_back("pattern.motif");
  if (uses_picture(r)) {
    keys.push_back("pattern.art.image");
    if (level_count(r.art.levels) > 1) keys.push_back("pattern.art.cut");
    keys.push_back("pattern.art.invert");
  }
  if (uses_text(r)) {
    keys.push_back("pattern.art.text");
    keys.push_back("pattern.art.fontId");
  }
  // The grid shows for both motif and tile, while turn shows only for a motif.
  if (motif || r.pattern == "tile") keys.push_back("pattern.grid");
  if (motif) keys.push_back("pattern.turn");
  if (targets > 1) keys.push_back("pattern.on");
  keys.push_back("pattern.shape");
  // The size shows only when a window shape narrows the fill.
  if (r.shape != "full") keys.push_back("pattern.size");
  for (const char* key : {"pattern.mark", "pattern.cell", "pattern.bar"}) keys.push_back(key);
  return keys;
}

// A strip 2 mm wide along every segment of a line, each lengthened by 1 mm at both ends.
void add_line_strips(const Polygon& line, std::vector<Polygon>& out) {
  // (ux, uy) is the unit direction of segment a→b, and p and q extend the segment 1 mm beyond each
  // end. The corners sit h = 1 mm either side along (−uy, ux). Example: a segment from (70,0) to
  // (70,60) gives a rectangle spanning x 69 to 71 and y −1 to 61.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Point a = line[i], b = line[i + 1];
    const double length = geometry::distance(a, b);
    // The negated test skips zero-length segments, and NaN lengths too, since they have no
    // direction.
    if (!(length > 0)) continue;
    const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length, h = kLineStrip / 2;
    const Point p{a.x - ux, a.y - uy}, q{b.x + ux, b.y + uy};
    out.push_back({{p.x - uy * h, p.y + ux * h}, {q.x - uy * h, q.y + ux * h}, {q.x + uy * h, q.y - ux * h}, {p.x + uy * h, p.y - ux * h}});
  }
}

// Unites the shapes and offsets the union outward. An empty list returns no regions without
// calling the clipper.
std::vector<Region> grown(const std::vector<Polygon>& shapes, double by) {
  if (shapes.empty()) return {};
  return geometry::offset(geometry::unite(std::span(shapes)), by);
}

// Where a part's pattern may go: its outline shrunk by the margin, within the window, clear of its
// holes and marks, its pictures, its cut and score lines and the shapes it keeps clear of.
std::vector<Polygon> free_area(const model::Part& part, double margin, const std::optional<Polygon>& window,
                               const std::vector<Polygon>& keep) {
  // The negative offset shrinks the outline inward by the margin.
  const std::vector<Region> outline{geometry::make_region(part.outer)};
  std::vector<Region> area = geometry::offset(outline, -margin);
  if (window) area = geometry::intersect(area, std::vector<Region>{geometry::make_region(*window)});
  std::vector<Polygon> marks = part.holes;
  marks.insert(marks.end(), part.engrave.begin(), part.engrave.end());
  std::vector<Region> taken = grown(marks, kPictureRoom);
  std::vector<Polygon> plain;
  // Each picture takes its own bounding rectangle with no extra room. Cut and score lines add
  // their strips to the same list.
  for (const model::PartPicture& picture : part.images) plain.push_back(geometry::rectangle(picture.x, picture.y, picture.w, picture.h));
  for (const Polygon& line : part.cuts) add_line_strips(line, plain);
  for (const Polygon& line : part.score) add_line_strips(line, plain);
  if (!plain.empty()) {
    const std::vector<Region> more = geometry::unite(std::span(plain));
    taken.insert(taken.end(), more.begin(), more.end());
  }
  const std::vector<Region> kept = grown(keep, kKeepOut);
  taken.insert(taken.end(), kept.begin(), kept.end());
  if (!taken.empty()) area = geometry::subtract(area, taken);
  std::vector<Polygon> contours;
  // Flattens the regions into contours, each region's outer ring followed by its holes. This flat
  // list becomes the FretRegion's free area.
  for (const Region& region : area) {
    contours.push_back(region.outer);
    contours.insert(contours.end(), region.holes.begin(), region.holes.end());
  }
  return contours;
}

// The filler's pattern for the record, or the stats line saying what it waits for.
struct Prepared {
  hinges::FretPattern pattern;
  std::string waiting;
};

// Copies the record into a FretPattern, keeping cell at 4 mm or more. Tile and motif kinds need
// art: an empty tile outline or motif unit sets waiting, and the caller then adds only the stat
// line.
Prepared prepare(const PatternRecord& r, bool whole, hinges::MotifUnits& units, const BuildContext& context) {
  Prepared out;
  hinges::FretPattern& p = out.pattern;
  p.kind = hinges::fret_kind(r.pattern);
  p.cell = std::max(4.0, r.cell);
  p.bar = r.bar;
  p.grid = hinges::motif_grid(r.grid);
  p.turn = r.turn;
  p.whole = whole;
  if (p.kind == hinges::FretKind::Tile) {
    p.tile = units.tile(r.art);
    if (p.tile.contours.empty()) out.waiting = "Waiting for your tile's picture";
  } else if (p.kind == hinges::FretKind::Motif && r.motif != "none") {
    // A text engine is created only when the context has fonts; otherwise unit receives a null
    // engine. The test expects a text motif built without fonts to wait.
    std::unique_ptr<text::TextEngine> engine;
    if (context.fonts != nullptr)
      engine = std::make_unique<text::TextEngine>([fonts = context.fonts](std::string_view id) { return fonts->get(id); });
    p.unit = units.unit(r.motif, r.art, engine.get());
    if (p.unit.empty()) out.waiting = "Waiting for the motif";
  }
  return out;
}

std::string_view shapes_word(std::string_view mark) {
  if (mark == "engrave") return "engraved shapes";
  if (mark == "score") return "scored shapes";
  return "holes";
}

// Fills every target part of a finished build.
void fill_parts(model::BuildResult& result, const model::DesignParams& params, const std::vector<PatternTarget>& targets,
                const PatternOptions& options, hinges::MotifUnits& units, const BuildContext& context) {
  // Returns without change for none, a failed build or a build with no parts. A waiting pattern
  // adds its stat line and leaves result.pattern unset.
  const PatternRecord r = record_of(params);
  if (r.pattern == "none" || result.error || result.parts.empty()) return;
  const Prepared prepared = prepare(r, options.whole, units, context);
  if (!prepared.waiting.empty()) {
    result.stats.push_back({"Pattern", prepared.waiting});
    return;
  }
  // options.edge overrides the default margin of max(4, T + bar + 1), where T is 3 when missing.
  // For example, T 3 with bar 3 gives 7 mm.
  const double margin = options.edge ? options.edge(params) : std::max(4.0, params.number("T").value_or(3) + r.bar + 1);
  // windowed records whether a shape narrows the fill; pattern_issues offers the Larger fix only
  // in that case.
  model::PatternTally tally{0, 0, r.shape != "full"};
  for (model::Part& part : result.parts) {
    // A part is wanted when some target is selected by on and its match accepts the part. The
    // target is selected by on being all or equal to its v, and a target without a match function
    // never accepts. An on value that names no target fills nothing.
    const bool wanted = std::any_of(targets.begin(), targets.end(), [&](const PatternTarget& t) {
      return (r.on == "all" || r.on == t.v) && t.match && t.match(part);
    });
    // tally.parts counts the part before the size and area checks, so a part that gets no shapes
    // still counts and lowers the per-part share.
    if (!wanted || part.outer.size() < 3) continue;
    ++tally.parts;
    geometry::Box box = geometry::box_of(std::span<const Point>(part.outer));
    const geometry::Box bounds{box.min_x + margin, box.min_y + margin, box.max_x - margin, box.max_y - margin};
    // A box under 4 mm in either direction is skipped; the negated test skips NaN too.
    if (!(bounds.width() >= 4) || !(bounds.height() >= 4)) continue;
    // The window is centred on the box and its size is the shorter side times size percent. For
    // example, size 70 on a 36 × 36 box gives 25.2.
    const std::optional<Polygon> window = hinges::window_shape(
        r.shape, bounds.centre().x, bounds.centre().y, std::min(bounds.width(), bounds.height()) * std::clamp(r.size, 20.0, 100.0) / 100);
    const std::vector<Polygon> area = free_area(part, margin, window, options.keep ? options.keep(params, part) : std::vector<Polygon>{});
    if (area.empty()) continue;
    const Polygon& outline = part.outer;
    // The region gives fretwork the box, an inside test against the true outline and the free
    // contours.
    hinges::FretRegion region{bounds.min_x, bounds.min_y, bounds.max_x, bounds.max_y, {},
                              [&outline](Point q) { return geometry::point_in_polygon(q, outline); }, area};
    for (Polygon& shape : hinges::fretwork(prepared.pattern, region)) {
      ++tally.shapes;
      // Engraved shapes go to engrave and scored shapes are closed before going to score; any
      // other mark adds holes.
      if (r.mark == "engrave") {
        part.engrave.push_back(std::move(shape));
      } else if (r.mark == "score") {
        shape.push_back(shape.front());
        part.score.push_back(std::move(shape));
      } else {
        part.holes.push_back(std::move(shape));
      }
    }
  }
  // The tally is set even when no shape fits, so pattern_issues can warn.
  result.pattern = tally;
  result.stats.push_back({"Pattern", std::string(hinges::fret_kind_label(r.pattern)) + ": " + std::to_string(tally.shapes) + " " +
                                         std::string(shapes_word(r.mark))});
}

// The fix replaces the whole pattern member with the changed record, which is serialised once when
// the fix is made.
model::IssueFix record_fix(std::string id, std::string label, PatternRecord changed) {
  return {std::move(id), std::move(label), false,
          [json = to_json(changed)](const model::DesignParams& p) { return p.with("pattern", json); }};
}

}  // namespace

// Builds a valid record from any stored JSON. The kind is kept only when fret_kind_label knows it.
// on is kept as any stored text, and the remaining values are clamped or checked against their
// tables.
PatternRecord pattern_record(const Json& stored) {
  PatternRecord r;
  const Json* kind = member(stored, "pattern");
  if (kind != nullptr && kind->is_string() && !hinges::fret_kind_label(kind->get_ref<const std::string&>()).empty())
    r.pattern = kind->get<std::string>();
  r.on = model::text_or(member(stored, "on"), "all");
  r.cell = model::clamped_number(member(stored, "cell"), 16, 4, 120);
  r.bar = model::clamped_number(member(stored, "bar"), 3, 0.5, 20);
  r.shape = one_of(member(stored, "shape"), kShapes, "full");
  r.size = model::clamped_number(member(stored, "size"), 70, 20, 100);
  r.mark = one_of(member(stored, "mark"), kMarks, "cut");
  const std::string motif = model::text_or(member(stored, "motif"), "heart");
  r.motif = is_motif_choice(motif) ? motif : "heart";
  const Json* art = member(stored, "art");
  r.art = art_record(art != nullptr ? *art : Json::object());
  r.grid = one_of(member(stored, "grid"), kGrids, "auto");
  // turn is clamped and then rounded to whole degrees: 200.4 becomes 180 and −44.6 becomes −45.
  r.turn = std::round(model::clamped_number(member(stored, "turn"), 0, -180, 180));
  return r;
}

Json to_json(const PatternRecord& r) {
  return Json{{"pattern", r.pattern}, {"on", r.on},     {"cell", r.cell},          {"bar", r.bar},
              {"shape", r.shape},     {"size", r.size}, {"mark", r.mark},          {"motif", r.motif},
              {"art", to_json(r.art)}, {"grid", r.grid}, {"turn", r.turn}};
}

// Fills a 40 × 40 mm square with cell 12 and bar 2. The region has no inside test and no free-area
// contours.
std::vector<ArtPath> pattern_kind_art(std::string_view kind) {
  hinges::FretPattern pattern;
  pattern.kind = hinges::fret_kind(kind);
  pattern.cell = 12;
  pattern.bar = 2;
  // The picker's drawing is 100 units across: the 40 mm square at 2.5 units a millimetre.
  std::vector<ArtPath> art{{geometry::polygon_path_data(geometry::rectangle(0, 0, 100, 100)), "#e9d8b8"}};
  std::string holes;
  for (Polygon shape : hinges::fretwork(pattern, {0, 0, 40, 40, {}, {}, {}})) {
    for (Point& q : shape) q = {q.x * 2.5, q.y * 2.5};
    geometry::append_polygon_path_data(holes, shape);
  }
  // When the kind yields no shapes, as none does, only the background square is returned.
  if (!holes.empty()) art.push_back({holes, "#5a4632"});
  return art;
}

std::vector<model::Issue> pattern_issues(const model::DesignParams& params, const model::BuildResult& result) {
  // There is no issue when no tally was set or no part was filled; a tally is missing for a none,
  // waiting or failed build.
  if (!result.pattern || result.pattern->parts <= 0) return {};
  const model::PatternTally& tally = *result.pattern;
  // A pattern is sparse when it has fewer than six shapes per filled part; two parts need twelve
  // shapes.
  if (tally.shapes >= 6 * tally.parts) return {};
  const PatternRecord r = record_of(params);
  PatternRecord smaller = r;
  // The new cell is 0.6 × cell rounded to the nearest 0.5, with a minimum of 4. The new bar is
  // 0.15 × the new cell, but at least 1 and never above the current bar. For example, cell 16 with
  // bar 3 becomes 9.5 with 1.425.
  smaller.cell = std::max(4.0, std::round(r.cell * 0.6 * 2) / 2);
  smaller.bar = std::min(r.bar, std::max(1.0, 0.15 * smaller.cell));
  std::vector<model::IssueFix> fixes{record_fix("smaller", "Smaller pattern", smaller)};
  // The Larger fix adds 20 percentage points to the window size, up to 100.
  if (tally.windowed && r.size < 100) {
    PatternRecord larger = r;
    larger.size = std::min(100.0, r.size + 20);
    fixes.push_back(record_fix("larger", "Larger shape", larger));
  }
  // A pattern with no fitting shape is a warning; otherwise the issue is information.
  if (tally.shapes == 0)
    return {{"PATTERN_SPARSE", model::IssueLevel::warn,
             "The pattern does not fit: no shape fits inside the edges and the part's own holes and marks. Make the pattern "
             "smaller, or the shape larger.",
             std::move(fixes), {}, {}}};
  // A share below one still shows one shape.
  const long each = std::max(1L, std::lround(static_cast<double>(tally.shapes) / tally.parts));
  return {{"PATTERN_SPARSE", model::IssueLevel::info,
           "The pattern is large for its space: " + std::to_string(each) + (each == 1 ? " shape" : " shapes") +
               " per part. A smaller pattern or a larger shape shows it better.",
           std::move(fixes), {}, {}}};
}

// Each wrapper keeps the previous callback and calls it first when present. The base generator's
// output therefore comes first, and the pattern adds to it.
Definition with_pattern(Definition d, std::vector<PatternTarget> targets, PatternOptions options) {
  d.sections.push_back(pattern_section(targets, options));
  auto defaults = std::move(d.defaults);
  d.defaults = [defaults] {
    Json record = defaults ? defaults() : Json::object();
    // Always writes the default pattern record, replacing any pattern key the base defaults had.
    record["pattern"] = to_json(PatternRecord{});
    return record;
  };
  auto repair = std::move(d.repair);
  // Reads the pattern from the merged input, not from the base repair's output, and writes back
  // the normalised record.
  d.repair = [repair](const Json& merged) {
    Json record = repair ? repair(merged) : merged;
    const Json* stored = member(merged, "pattern");
    record["pattern"] = to_json(pattern_record(stored != nullptr ? *stored : Json::object()));
    return record;
  };
  auto fonts = std::move(d.fonts);
  d.fonts = [fonts](const model::DesignParams& params) {
    std::vector<std::string> ids = fonts ? fonts(params) : std::vector<std::string>{};
    const PatternRecord r = record_of(params);
    if (uses_text(r) && std::find(ids.begin(), ids.end(), r.art.font_id) == ids.end()) ids.push_back(r.art.font_id);
    return ids;
  };
  auto art = std::move(d.art);
  // Only pattern.pattern is answered here; every other key goes to the base art.
  d.art = [art](std::string_view key, std::string_view value) {
    if (key == "pattern.pattern") return pattern_kind_art(value);
    return art ? art(key, value) : std::vector<ArtPath>{};
  };
  auto view = std::move(d.view);
  // The view callback captures only the number of targets, which is all visible_keys needs.
  const std::size_t count = targets.size();
  d.view = [view, count](const model::DesignParams& params) {
    ViewState state = view ? view(params) : ViewState{};
    for (std::string& key : visible_keys(record_of(params), count))
      state.visible.push_back(std::move(key));
    return state;
  };
  auto build = std::move(d.build);
  // Every copy of the build callback shares this one MotifUnits through the shared_ptr, so all
  // builds of the definition use the same instance.
  auto units = std::make_shared<hinges::MotifUnits>();
  d.build = [build, targets = std::move(targets), options = std::move(options), units](const model::DesignParams& params,
                                                                                        const BuildContext& context) {
    // The base build runs first, and the fill then adds the pattern to its parts.
    model::BuildResult result = build(params, context);
    fill_parts(result, params, targets, options, *units, context);
    return result;
  };
  auto check = std::move(d.check);
  d.check = [check](const model::DesignParams& params, const model::BuildResult& result) {
    std::vector<model::Issue> issues = check ? check(params, result) : std::vector<model::Issue>{};
    for (model::Issue& issue : pattern_issues(params, result)) issues.push_back(std::move(issue));
    return issues;
  };
  return d;
}

}  // namespace corvane::generators

