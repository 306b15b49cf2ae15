/*
 * Draws a whole new box from a fixed recipe table, retrying up to kRandomiseTries times until a
 * candidate builds cleanly. One seeded Mulberry32 stream feeds every draw (recipe, sizes, hinge
 * shuffle and lid options), so the seed fixes each attempt. Each drawn record takes the current
 * box's kept fields and valid locks, is laid over the defaults and is built. A failed build, an
 * error the hinge fit cannot clear without moving a lock, or a part left out spends the attempt.
 */
#include "studio/generators/hinge-box/randomise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "studio/document/geometry/mulberry32.h"
#include "studio/generators/hinge-box/editing.h"
#include "studio/generators/hinge-box/fields.h"
#include "studio/generators/hinge-box/model.h"
#include "studio/hinges/shuffle.h"

namespace corvane::hingebox {
namespace {

// Allowed values run lo, lo + step, … up to hi.
struct Range {
  double lo, hi, step;
};

// W is the diameter for cylinders; D is drawn only for Rect and Pill, and R only for shapes other
// than Cyl and Pill, so rows fill those ranges with {0, 0, 1}.
struct Recipe {
  const char* name;
  Shape shape;
  Range W, D, H, R;
  LidKind lid;
  LidHole hole = LidHole::None;
  int divX = 0, divY = 0;
  std::optional<hinges::HingePattern> pattern = std::nullopt;
  int sides = 6;
  BaseHole base = BaseHole::None;
  bool hang = false;
};

using P = hinges::HingePattern;
constexpr auto Rm = LidKind::Removable;
constexpr auto Fx = LidKind::Fixed;
constexpr auto Op = LidKind::Open;
constexpr auto Fl = LidKind::Flip;
constexpr auto Cp = LidKind::Cap;

// Rows are positional: after the lid hole come divX, divY, pattern, sides, base hole and hang, so
// the Wall cabinet's trailing values set divY 3 and hang. Names must stay distinct, because the
// current box and two special recipes are matched by name.
const std::array<Recipe, kRecipeCount> kRecipes{{
    {"Tissue box", Shape::Rect, {235, 260, 5}, {120, 135, 5}, {85, 105, 5}, {14, 24, 2}, Rm, LidHole::Tissue},
    {"Cube tissue box", Shape::Rect, {115, 125, 5}, {115, 125, 5}, {125, 140, 5}, {14, 22, 2}, Rm, LidHole::Tissue},
    {"Money box", Shape::Cyl, {90, 120, 5}, {0, 0, 1}, {100, 140, 5}, {0, 0, 1}, Fx, LidHole::Coin},
    {"Jewellery box", Shape::Rect, {120, 180, 10}, {90, 130, 10}, {50, 70, 5}, {14, 24, 2}, Rm, LidHole::Knob, 1},
    {"Ring box", Shape::Cyl, {60, 75, 5}, {0, 0, 1}, {40, 50, 2}, {0, 0, 1}, Rm, LidHole::Knob},
    {"Cookie jar", Shape::Cyl, {130, 170, 10}, {0, 0, 1}, {130, 170, 10}, {0, 0, 1}, Rm, LidHole::Knob},
    {"Pen holder", Shape::Rect, {80, 100, 5}, {65, 80, 5}, {100, 120, 5}, {16, 24, 2}, Fx, LidHole::Rim},
    {"Pencil cup", Shape::Cyl, {80, 100, 5}, {0, 0, 1}, {95, 115, 5}, {0, 0, 1}, Op},
    {"Planter", Shape::Poly, {130, 170, 10}, {0, 0, 1}, {100, 140, 10}, {12, 18, 2}, Op, LidHole::None, 0, 0, std::nullopt, 8, BaseHole::Hole},
    {"Lantern", Shape::Poly, {120, 150, 10}, {0, 0, 1}, {160, 200, 10}, {12, 18, 2}, Fx, LidHole::Rim, 0, 0, P::Honeycomb, 6, BaseHole::Hole},
    {"Card deck box", Shape::Rect, {95, 105, 2}, {70, 78, 2}, {30, 40, 2}, {8, 12, 1}, Rm, LidHole::Finger},
    {"Watch box", Shape::Pill, {110, 130, 5}, {70, 85, 5}, {65, 80, 5}, {0, 0, 1}, Rm, LidHole::Finger},
    {"Tea box", Shape::Rect, {150, 170, 5}, {150, 165, 5}, {80, 95, 5}, {16, 24, 2}, Rm, LidHole::Finger, 1, 1},
    {"Tea chest", Shape::Rect, {220, 240, 5}, {150, 165, 5}, {80, 95, 5}, {16, 24, 2}, Rm, LidHole::Finger, 2, 1},
    {"Organiser tray", Shape::Rect, {200, 260, 10}, {100, 140, 10}, {50, 70, 5}, {14, 22, 2}, Op, LidHole::None, 2},
    {"Jewellery organiser", Shape::Rect, {180, 210, 5}, {120, 140, 5}, {50, 65, 5}, {16, 24, 2}, Rm, LidHole::Knob, 3, 2},
    {"Gift box", Shape::Rect, {120, 180, 10}, {90, 140, 10}, {60, 100, 5}, {16, 28, 2}, Rm},
    {"Desk tray", Shape::Rect, {200, 240, 10}, {100, 130, 5}, {50, 70, 5}, {14, 22, 2}, Op, LidHole::None, 2},
    {"Sweet bowl", Shape::Cyl, {140, 180, 10}, {0, 0, 1}, {50, 70, 5}, {0, 0, 1}, Op},
    {"Flip-top box", Shape::Rect, {130, 170, 10}, {100, 130, 10}, {60, 80, 5}, {18, 26, 2}, Fl, LidHole::Finger},
    {"Pencil case", Shape::Rect, {200, 220, 5}, {65, 80, 5}, {40, 50, 2}, {14, 18, 2}, Fl, LidHole::Finger},
    {"Book box", Shape::Rect, {180, 220, 10}, {130, 150, 5}, {50, 70, 5}, {14, 20, 2}, Fl, LidHole::Finger},
    {"Mini cabinet", Shape::Rect, {150, 170, 5}, {190, 210, 5}, {95, 110, 5}, {14, 18, 2}, Fl, LidHole::Knob, 0, 2},
    {"Wall cabinet", Shape::Rect, {180, 210, 10}, {240, 280, 10}, {100, 120, 5}, {14, 18, 2}, Fl, LidHole::Knob, 0, 3, std::nullopt, 6, BaseHole::None, true},
    {"Shoebox", Shape::Rect, {180, 220, 10}, {120, 140, 5}, {80, 100, 5}, {16, 24, 2}, Cp},
    {"Hat box", Shape::Cyl, {150, 180, 10}, {0, 0, 1}, {90, 120, 10}, {0, 0, 1}, Cp},
    {"Stepped jewellery box", Shape::Rect, {140, 170, 10}, {100, 120, 5}, {60, 75, 5}, {20, 26, 2}, Rm, LidHole::Knob},
    {"Display box", Shape::Rect, {130, 160, 10}, {130, 160, 10}, {70, 90, 5}, {20, 28, 2}, Rm, LidHole::Rim},
    {"Lamp shade", Shape::Cyl, {150, 190, 10}, {0, 0, 1}, {150, 190, 10}, {0, 0, 1}, Fx, LidHole::Lamp, 0, 0, P::Honeycomb, 6, BaseHole::Rim},
}};

// Picks one of steps + 1 values by index. For example, {235, 260, 5} gives steps 5, and the index
// floor(r·6) is capped at 5, so the result is one of 235 to 260. The 1e-9 keeps a quotient that
// lands just under a whole number from losing its last step.
double draw(geometry::Mulberry32& rnd, Range r) {
  const int steps = static_cast<int>(std::floor((r.hi - r.lo) / r.step + 1e-9));
  return r.lo + r.step * std::min(steps, static_cast<int>(rnd.next() * (steps + 1)));
}

// Draws in a fixed order: W or diameter, then D for Rect and Pill, then H, then R unless Cyl or
// Pill. Reordering changes the box that every seed yields. Fields the recipe leaves unset keep the
// BoxParams defaults.
BoxParams from_recipe(const Recipe& r, geometry::Mulberry32& rnd) {
  BoxParams q;
  q.name = r.name;
  q.shape = r.shape;
  q.lid = r.lid;
  q.lidHole = r.hole;
  q.divX = r.divX;
  q.divY = r.divY;
  q.sides = r.sides;
  q.baseHole = r.base;
  q.hangHoles = r.hang;
  if (r.shape == Shape::Cyl) q.dia = draw(rnd, r.W);
  else q.W = draw(rnd, r.W);
  if (r.shape == Shape::Rect || r.shape == Shape::Pill) q.D = draw(rnd, r.D);
  q.H = draw(rnd, r.H);
  // Half the shorter side: W 120 and D 75 give R 37.5.
  if (r.shape == Shape::Pill) q.R = std::min(q.W, q.D) / 2;
  else if (r.shape != Shape::Cyl) q.R = draw(rnd, r.R);
  if (r.pattern) q.hinge.pattern = *r.pattern;
  if (r.pattern == P::Honeycomb) {
    q.hinge.slotW = 9.3;
    q.hinge.pitch = 5.4;
  }
  // These two are singled out by name, so renaming either row drops the stepped lid or the window.
  if (std::string_view(r.name) == "Stepped jewellery box") q.lidSteps = 2;
  if (std::string_view(r.name) == "Display box") q.lidWindow = true;
  // The box is split in two when a cylinder's diameter is at least 150 or W is at least 200, so
  // every Tissue box (W 235–260) splits.
  if ((r.shape == Shape::Cyl && q.dia >= 150) || q.W >= 200) q.split = 2;
  return q;
}

std::string locked_suffix(const std::vector<std::string>& locked) { return locked.empty() ? "" : ", locked settings kept"; }

// Fields Randomise does not draw: the ones it keeps and the name, which is the new idea's.
bool is_kept(std::string_view key) {
  // A key counts as kept when any field with this top-level key has a rule other than drawn; a key
  // with no field is not kept.
  const auto table = box_fields();
  return std::any_of(table.begin(), table.end(), [&](const fields::Field<BoxParams>& f) {
    return fields::top_key(f.key) == key && f.randomise != fields::RandomiseRule::drawn;
  });
}

// Whether `p` differs from the current record in a locked field.
bool changes_locked(const BoxParams& p, const Json& now, const std::vector<std::string>& locked) {
  // Both sides are read with a null fallback, so a key missing from both counts as unchanged.
  const Json record = to_json(p);
  for (const std::string& key : locked)
    if (record.value(key, Json()) != now.value(key, Json())) return true;
  return false;
}

}  // namespace

std::vector<std::string> lockable_fields() { return fields::lockable_keys(box_fields()); }

RandomiseResult randomise_box(const BoxParams& current, const std::vector<std::string>& requested_locks,
                             std::uint32_t seed, const BuildContext& context) {
  // The hinge shuffles draw through `random`, so they advance this same stream.
  geometry::Mulberry32 rnd(seed);
  auto random = [&rnd] { return rnd.next(); };
  const Json now = to_json(current);
  // Drops keys the current record lacks, keys Randomise keeps anyway, and duplicates.
  std::vector<std::string> locked;
  for (const std::string& key : requested_locks)
    if (now.contains(key) && !is_kept(key) && std::find(locked.begin(), locked.end(), key) == locked.end())
      locked.push_back(key);
  const std::vector<std::string> kept_fields = fields::kept_keys(box_fields());
  for (int attempt = 0; attempt < kRandomiseTries; ++attempt) {
    // Names are distinct in kRecipes, so leaving out the current box's recipe leaves 28 or 29
    // choices and never repeats it.
    std::vector<const Recipe*> choices;
    for (const Recipe& r : kRecipes)
      if (current.name != r.name) choices.push_back(&r);
    // The index is floor(r·n) capped at n − 1; with 28 choices, r = 0.5 picks index 14.
    const Recipe& recipe = *choices[std::min(choices.size() - 1, static_cast<std::size_t>(rnd.next() * static_cast<double>(choices.size())))];
    BoxParams drawn = from_recipe(recipe, rnd);
    const std::vector<hinges::HingePattern> allowed =
        recipe.pattern ? std::vector<hinges::HingePattern>{*recipe.pattern} : std::vector<hinges::HingePattern>{};
    drawn.hinge = hinges::shuffle_hinge(drawn.hinge, allowed, random);
    // These values are reapplied after the shuffle, so honeycomb recipes end with them whatever
    // the shuffle returned.
    if (recipe.pattern == P::Honeycomb) {
      drawn.hinge.slotW = 9.3;
      drawn.hinge.pitch = 5.4;
    }
    // Only removable lids draw for the lip score, so other lids consume one fewer value before the
    // seam draw.
    if (drawn.lid == LidKind::Removable) drawn.lidLipScore = rnd.next() < 0.35;
    drawn.seamFingers = !(rnd.next() < 0.5);
    // Kept fields take the current value, or are erased so the defaults fill them; locks are
    // applied next and win over the recipe.
    Json record = to_json(drawn);
    for (const std::string& key : kept_fields) {
      if (now.contains(key)) record[key] = now[key];
      else record.erase(key);
    }
    for (const std::string& key : locked)
      if (now.contains(key)) record[key] = now[key];
    BoxParams candidate = overlay(defaults(), record);
    // Ky and gamma stay unset unless the current box sets them.
    if (!now.contains("Ky")) candidate.hinge.Ky.reset();
    if (!now.contains("gamma")) candidate.hinge.gamma.reset();
    Model m = compute_model(candidate, context);
    if (!m.ok()) continue;
    // An error verdict gets one hinge fit. The attempt is spent if no fit exists, if the fit moves
    // a locked field, or if the rebuilt model still fails.
    if (m.analysis.verdict == hinges::Verdict::Err) {
      const std::optional<hinges::HingeSettings> fitted = fitted_hinge(candidate, m);
      if (!fitted) continue;
      candidate.hinge = *fitted;
      if (changes_locked(candidate, now, locked)) continue;  // the fit would move a locked lattice setting
      m = compute_model(candidate, context);
      if (!m.ok() || m.analysis.verdict == hinges::Verdict::Err) continue;
    }
    // A candidate that builds but leaves something out is not offered.
    if (m.left_out()) continue;
    return {candidate, candidate.name + ": a new box idea" + locked_suffix(locked) + ". Ctrl+Z undoes it.", true};
  }
  // All tries failed: the box is kept and only its hinge is shuffled, with no pattern list, and
  // even that shuffle is dropped if it moves a locked field.
  BoxParams kept = current;
  kept.hinge = hinges::shuffle_hinge(current.hinge, {}, random);
  if (changes_locked(kept, now, locked))
    return {current, "No new box idea built cleanly with these settings in 30 tries, so the box was kept as it was.", false};
  return {kept,
          "No new box idea built cleanly with these settings in 30 tries, so the box was kept and only its hinge "
          "pattern was shuffled. Ctrl+Z undoes it.",
          false};
}

}  // namespace corvane::hingebox
