#pragma once
// How tight a lattice bends in a material, the search for the stiffest lattice that still reaches a
// radius, and the notes a hinge build carries.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "studio/hinges/hinge_settings.h"

namespace corvane::hinges {

enum class Verdict { Ok, Warn, Err };
std::string_view verdictId(Verdict verdict);

struct BendEstimate {
  double rMin = 0;    // estimated smallest neutral bend radius
  double ratio = 0;   // needed radius / rMin
  Verdict verdict = Verdict::Err;
  double barLen = 0;  // torsion bar length
  double barW = 0;    // torsion bar width
  double Lp = 0;      // slit length shown to the user
  int nSeg = 1;       // slits per column
  std::optional<int> columns;  // hinge columns on the wall, when the estimate is for a whole wall
  double gamma = 0;            // the strain the estimate used
  std::string note;            // why the estimate did not use the material's own strain, if it did not
};

// Estimate for a column of length Lc bent to the neutral radius r.
BendEstimate bendAnalysis(const HingeSettings& settings, double Lc, double r);

// The ratio at which a lattice counts as safe for Auto-fit: rMin · 1.3 ≤ r.
inline constexpr double kFitMargin = 1.3;

struct LatticeFit {
  bool ok = false;   // a safe lattice was found
  HingeSettings q;   // the candidate settings
  BendEstimate a;    // its estimate
};

// The stiffest lattice whose rMin, with a 30 % margin, still reaches the needed radius; when none is
// safe, the most flexible candidate; when the grid is empty, the unchanged settings.
LatticeFit autoFit(const HingeSettings& settings, double Lc, double r);

// The settings with the fitted lattice fields copied in (honeycomb: pitch and cell width; otherwise
// pitch and bridge, and slit unless serpentine).
HingeSettings withFittedLattice(HingeSettings settings, const HingeSettings& q);

// Warnings and infos a successful hinge build carries, in a fixed order.
std::vector<HingeNote> hingeNotes(const HingeSettings& settings, const BendEstimate& estimate);

// The "Bend Analysis" verdict sentence; the radii come formatted in the user's unit.
std::string bendVerdictText(Verdict verdict, std::string_view neededRadius, std::string_view reachedRadius);

// The toast after "Auto-fit pattern to this corner".
std::string autoFitMessage(const LatticeFit& fit);

inline constexpr std::string_view kAutoFitHelp =
    "Auto-fit picks the stiffest pattern that still reaches your corner radius with a 30% safety margin. "
    "Stiffer means fewer cuts, less charring and a stronger wall.";

// Refit for a wall lower than the box's own (a cap lid's): when the built model does not bend
// safely, fit the lattice to this wall and rebuild; the rebuilt model is used only if it builds and
// bends safely. `verdictOf(model)` gives a model's verdict; `rebuild(settings)` an optional model.
// Returns the model to use and, when it was rebuilt, the settings it was rebuilt with.
template <class Model, class VerdictOf, class Rebuild>
std::pair<Model, std::optional<HingeSettings>> refitForWall(const HingeSettings& settings, Model model, double hBody,
                                                            double rN, VerdictOf verdictOf, Rebuild rebuild) {
  if (verdictOf(model) == Verdict::Ok) return {std::move(model), std::nullopt};
  const LatticeFit fit = autoFit(settings, hBody, rN);
  if (!fit.ok) return {std::move(model), std::nullopt};
  HingeSettings fitted = withFittedLattice(settings, fit.q);
  std::optional<Model> rebuilt = rebuild(fitted);
  if (!rebuilt || verdictOf(*rebuilt) != Verdict::Ok) return {std::move(model), std::nullopt};
  return {std::move(*rebuilt), std::move(fitted)};
}

}  // namespace corvane::hinges
