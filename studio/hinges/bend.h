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
std::string_view verdict_id(Verdict verdict);

struct BendEstimate {
  double r_min = 0;    // estimated smallest neutral bend radius
  double ratio = 0;   // needed radius / r_min
  Verdict verdict = Verdict::Err;
  double bar_len = 0;  // torsion bar length
  double bar_w = 0;    // torsion bar width
  double Lp = 0;      // slit length shown to the user
  int n_seg = 1;       // slits per column
  std::optional<int> columns;  // hinge columns on the wall, when the estimate is for a whole wall
  double gamma = 0;            // the strain the estimate used
  std::string note;            // why the estimate did not use the material's own strain, if it did not
};

// Estimate for a column of length Lc bent to the neutral radius r.
BendEstimate bend_analysis(const HingeSettings& settings, double Lc, double r);

// The ratio at which a lattice counts as safe for Auto-fit: r_min · 1.3 ≤ r.
inline constexpr double kFitMargin = 1.3;

struct LatticeFit {
  bool ok = false;   // a safe lattice was found
  HingeSettings q;   // the candidate settings
  BendEstimate a;    // its estimate
};

// The stiffest lattice whose r_min, with a 30 % margin, still reaches the needed radius; when none is
// safe, the most flexible candidate; when the grid is empty, the unchanged settings.
LatticeFit auto_fit(const HingeSettings& settings, double Lc, double r);

// The settings with the fitted lattice fields copied in (honeycomb: pitch and cell width; otherwise
// pitch and bridge, and slit unless serpentine).
HingeSettings with_fitted_lattice(HingeSettings settings, const HingeSettings& q);

// Warnings and infos a successful hinge build carries, in a fixed order.
std::vector<HingeNote> hinge_notes(const HingeSettings& settings, const BendEstimate& estimate);

// The "Bend Analysis" verdict sentence; the radii come formatted in the user's unit.
std::string bend_verdict_text(Verdict verdict, std::string_view needed_radius, std::string_view reached_radius);

// The toast after "Auto-fit pattern to this corner".
std::string auto_fit_message(const LatticeFit& fit);

inline constexpr std::string_view kAutoFitHelp =
    "Auto-fit picks the stiffest pattern that still reaches your corner radius with a 30% safety margin. "
    "Stiffer means fewer cuts, less charring and a stronger wall.";

// Refit for a wall lower than the box's own (a cap lid's): when the built model does not bend
// safely, fit the lattice to this wall and rebuild; the rebuilt model is used only if it builds and
// bends safely. `verdict_of(model)` gives a model's verdict; `rebuild(settings)` an optional model.
// Returns the model to use and, when it was rebuilt, the settings it was rebuilt with.
template <class Model, class VerdictOf, class Rebuild>
std::pair<Model, std::optional<HingeSettings>> refit_for_wall(const HingeSettings& settings, Model model, double h_body,
                                                            double r_n, VerdictOf verdict_of, Rebuild rebuild) {
  if (verdict_of(model) == Verdict::Ok) return {std::move(model), std::nullopt};
  const LatticeFit fit = auto_fit(settings, h_body, r_n);
  if (!fit.ok) return {std::move(model), std::nullopt};
  HingeSettings fitted = with_fitted_lattice(settings, fit.q);
  std::optional<Model> rebuilt = rebuild(fitted);
  if (!rebuilt || verdict_of(*rebuilt) != Verdict::Ok) return {std::move(model), std::nullopt};
  return {std::move(*rebuilt), std::move(fitted)};
}

}  // namespace corvane::hinges
