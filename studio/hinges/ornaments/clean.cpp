/*
 * Turns decoration records that come from outside into bounded Decoration values, and writes them
 * back as JSON. clean_decor walks the list and clean_one cleans each record: numbers are clamped,
 * texts are cut and unknown choices take the first option. A record is dropped when its source is
 * unknown or its own art does not survive. Own art passes through clean_art, whose Json overload
 * reads paths leniently and hands them to the OrnamentArt overload, which enforces the frame, the
 * path count, the character budget and the path grammar. own_art_from_path builds art from one
 * path string.
 */
#include <algorithm>
#include <cmath>

#include "studio/document/geometry/path.h"
#include "studio/document/geometry/path_data.h"
#include "studio/document/model/text_util.h"
#include "studio/document/numbers.h"
#include "studio/hinges/ornaments/decoration.h"

namespace corvane::hinges {

namespace {

// The first entry of each list is what `choice` returns for a missing or unknown value.
constexpr std::array<std::string_view, 2> kOps{"score", "engrave"};
constexpr std::array<std::string_view, 4> kLayouts{"single", "grid", "border", "corners"};
constexpr std::array<std::string_view, 5> kAligns{"center", "top", "bottom", "left", "right"};

// A quick gate before the parser: any character outside the command letters, digits, signs, point,
// comma, exponent and whitespace rejects the data.
bool is_path_character(char c) {
  static constexpr std::string_view kAllowed = "MmLlHhVvCcSsQqTtAaZz0123456789+-.,eE \t\n\r\f";
  return kAllowed.find(c) != std::string_view::npos;
}

// A missing key, a non-number, NaN and infinity all come back empty, so the caller's fallback
// covers each of them.
std::optional<double> finite_number(const Json& record, const char* key) {
  const auto found = record.find(key);
  if (found == record.end() || !found->is_number()) return std::nullopt;
  const double v = found->get<double>();
  return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

// The fallback is clamped as well. For example, a size of 250 becomes 100, and a missing size
// becomes 80.
double clamped(const Json& record, const char* key, double fallback, double lo, double hi) {
  return std::clamp(finite_number(record, key).value_or(fallback), lo, hi);
}

// Only a string counts: a number stored under the key gives the fallback. The text is cut to
// max_chars by first_characters.
std::string text(const Json& record, const char* key, std::size_t max_chars, std::string fallback = {}) {
  const auto found = record.find(key);
  if (found == record.end() || !found->is_string()) return fallback;
  return std::string(model::first_characters(found->get_ref<const std::string&>(), max_chars));
}

template <std::size_t N>
std::string choice(const Json& record, const char* key, const std::array<std::string_view, N>& options) {
  // The value is cut to 40 before an exact, case-sensitive comparison with the options.
  const std::string value = text(record, key, 40);
  return std::ranges::find(options, value) != options.end() ? value : std::string(options.front());
}

// For example, 0.33337 with step 0.0001 gives round_half_up(3333.7) = 3334, about 0.3334.
double rounded_to(double value, double step) { return round_half_up(value / step) * step; }

// x0, y0, x1, y1 fractions in order; nothing for the whole face or a strip under 0.02 either way.
std::optional<std::array<double, 4>> clean_region(const Json& record) {
  const auto found = record.find("region");
  if (found == record.end() || !found->is_array() || found->size() != 4) return std::nullopt;
  std::array<double, 4> v{};
  for (std::size_t i = 0; i < 4; ++i) {
    const Json& n = (*found)[i];
    if (!n.is_number() || !std::isfinite(n.get<double>())) return std::nullopt;
    // Each corner is clamped into [0, 1] and rounded to ten-thousandths before the size checks.
    v[i] = rounded_to(std::clamp(n.get<double>(), 0.0, 1.0), 0.0001);
  }
  // The swaps let corners come in either order. For example, {0.8, 0.1, 0.2, 0.9} becomes {0.2,
  // 0.1, 0.8, 0.9}.
  if (v[0] > v[2]) std::swap(v[0], v[2]);
  if (v[1] > v[3]) std::swap(v[1], v[3]);
  if (v[2] - v[0] < 0.02 || v[3] - v[1] < 0.02) return std::nullopt;
  // The whole face is stored as no region, so both ways of writing it give the same JSON, because
  // to_json omits an empty region.
  if (v == std::array<double, 4>{0, 0, 1, 1}) return std::nullopt;
  return v;
}

// The own object must carry art that cleans. A name that is blank after trimming, or missing,
// becomes "My ornament".
std::optional<OwnArt> clean_own(const Json& record) {
  const auto found = record.find("own");
  if (found == record.end() || !found->is_object()) return std::nullopt;
  const auto art = found->find("art");
  if (art == found->end()) return std::nullopt;
  std::optional<OrnamentArt> cleaned = clean_art(*art);
  if (!cleaned) return std::nullopt;
  std::string name = text(*found, "name", 80);
  if (model::trim_whitespace(name).empty()) name = "My ornament";
  return OwnArt{std::move(name), std::move(*cleaned)};
}

// k is the record's index in the input list. Generated ids follow input positions even past
// dropped records: a third record with no id gets "d3" even when the second was dropped.
std::optional<Decoration> clean_one(const Json& record, std::size_t k) {
  if (!record.is_object()) return std::nullopt;
  Decoration d;
  d.src = text(record, "src", 80);
  // A "user" source must carry own art. Any other source must name a library ornament, or the
  // record is dropped.
  if (d.src == "user") {
    d.own = clean_own(record);
    if (!d.own) return std::nullopt;
  } else if (find_ornament(d.src) == nullptr) {
    return std::nullopt;
  }
  d.id = text(record, "id", 40);
  if (d.id.empty()) d.id = "d" + std::to_string(k + 1);
  d.surface = text(record, "surface", 120);
  d.op = choice(record, "op", kOps);
  d.layout = choice(record, "layout", kLayouts);
  d.align = choice(record, "align", kAligns);
  d.x = clamped(record, "x", 0, -100, 100);
  d.y = clamped(record, "y", 0, -100, 100);
  d.size = clamped(record, "size", 80, 5, 100);
  d.rotate = clamped(record, "rotate", 0, -180, 180);
  const auto mirror = record.find("mirror");
  d.mirror = mirror != record.end() && mirror->is_boolean() && mirror->get<bool>();
  d.spacing = clamped(record, "spacing", 4, 0, 100);
  d.stroke = clamped(record, "stroke", 0.6, 0.2, 5);
  // Density is clamped and then rounded to a level: 2.5 becomes 3 and 0.2 becomes 1.
  d.density = static_cast<int>(round_half_up(clamped(record, "density", 3, 1, 3)));
  d.margin = clamped(record, "margin", 3, 0, 50);
  d.region = clean_region(record);
  // Stretch is kept to thousandths. Exactly 1 is left out when writing back.
  d.stretch = rounded_to(clamped(record, "stretch", 1, 0.1, 10), 0.001);
  return d;
}

}  // namespace

// The character gate runs first, then the full parser. Data that parses but yields no contours is
// refused with the same sentence.
std::string path_data_fault(std::string_view d) {
  if (!std::ranges::all_of(d, is_path_character)) return kPathDataNotValid;
  const geometry::PathDataResult parsed = geometry::parse_path_data(d);
  if (!parsed.ok()) return kPathDataNotValid;
  if (parsed.contours.empty()) return kPathDataNotValid;
  return {};
}

std::optional<OrnamentArt> clean_art(const OrnamentArt& art) {
  // Each side of the frame must be finite, above 0 and at most kMaxArtFrame.
  const auto in_frame = [](double v) { return std::isfinite(v) && v > 0 && v <= kMaxArtFrame; };
  if (!in_frame(art.w) || !in_frame(art.h)) return std::nullopt;
  OrnamentArt out{art.w, art.h, {}};
  std::size_t chars = 0;
  const std::size_t read = std::min(art.paths.size(), kMaxOwnPaths);
  for (std::size_t i = 0; i < read; ++i) {
    const OrnamentPath& path = art.paths[i];
    // A path that would overflow the character budget stops the loop, so later shorter paths are
    // not tried. A path that fails the grammar is skipped without using any budget. For example,
    // paths of 300,000 and 150,000 characters keep only the first.
    if (chars + path.d.size() > kMaxOwnPathChars) break;
    if (!path_data_fault(path.d).empty()) continue;
    chars += path.d.size();
    // Any level other than 2 or 3 becomes 1.
    out.paths.push_back({path.d, path.fill, path.level == 2 || path.level == 3 ? path.level : 1});
  }
  if (out.paths.empty()) return std::nullopt;
  return out;
}

std::optional<OrnamentArt> clean_art(const Json& art) {
  if (!art.is_object()) return std::nullopt;
  // A missing or non-number w or h reads as 0, which the frame check then rejects.
  OrnamentArt read{finite_number(art, "w").value_or(0), finite_number(art, "h").value_or(0), {}};
  const auto paths = art.find("paths");
  if (paths == art.end() || !paths->is_array()) return std::nullopt;
  for (const Json& p : *paths) {
    // Only entries actually read count towards kMaxOwnPaths. Non-objects and entries without a
    // string d are skipped, and a level that is not an integer becomes 1.
    if (read.paths.size() == kMaxOwnPaths) break;
    if (!p.is_object()) continue;
    const auto d = p.find("d");
    if (d == p.end() || !d->is_string()) continue;
    const auto fill = p.find("fill");
    const auto level = p.find("level");
    read.paths.push_back({d->get<std::string>(), fill != p.end() && fill->is_boolean() && fill->get<bool>(),
                          level != p.end() && level->is_number_integer() ? level->get<int>() : 1});
  }
  return clean_art(read);
}

// fill false and level 1 are omitted. They are the defaults clean_art(Json) assumes, so reading
// the JSON back restores the same values.
Json to_json(const OrnamentArt& art) {
  Json paths = Json::array();
  for (const OrnamentPath& p : art.paths) {
    Json path{{"d", p.d}};
    if (p.fill) path["fill"] = true;
    if (p.level != 1) path["level"] = p.level;
    paths.push_back(std::move(path));
  }
  return Json{{"w", art.w}, {"h", art.h}, {"paths", std::move(paths)}};
}

OwnArtRead own_art_from_path(std::string_view d, std::string_view name) {
  // Length is checked before the grammar, so over-long data is never parsed.
  if (d.size() > kMaxOwnPathChars) return {std::nullopt, "The drawing is longer than 400,000 characters."};
  if (std::string fault = path_data_fault(d); !fault.empty()) return {std::nullopt, std::move(fault)};
  const std::vector<geometry::Subpath> subpaths = geometry::parse_path_curves(d).subpaths;
  const geometry::Box box = geometry::path_box(subpaths);
  // A box with zero width or height, such as one straight horizontal line, gets 0.001 so the frame
  // stays positive.
  const double w = std::max(box.width(), 0.001), h = std::max(box.height(), 0.001);
  // Shifting by the box's minimum corner puts the drawing at the origin, so its frame is exactly
  // its box.
  const std::string moved = geometry::path_data(geometry::transform(subpaths, geometry::translation(-box.min_x, -box.min_y)));
  // clean_art checks the frame again, so a box over 100000 on either side fails here with the
  // generic sentence.
  std::optional<OrnamentArt> art = clean_art(OrnamentArt{w, h, {{moved, false, 1}}});
  if (!art) return {std::nullopt, kPathDataNotValid};
  // The name is trimmed and then cut to 80. An empty result becomes "My ornament".
  std::string own_name(model::first_characters(model::trim_whitespace(name), 80));
  return {OwnArt{own_name.empty() ? "My ornament" : std::move(own_name), std::move(*art)}, {}};
}

std::vector<Decoration> clean_decor(const Json& list) {
  std::vector<Decoration> out;
  if (!list.is_array()) return out;
  // Only kept decorations fill the 24 slots, so dropped records do not use one up. A non-array
  // gives an empty list.
  for (std::size_t k = 0; k < list.size() && out.size() < kMaxDecorations; ++k)
    if (std::optional<Decoration> d = clean_one(list[k], k)) out.push_back(std::move(*d));
  return out;
}

Json to_json(const Decoration& d) {
  // Keys are written as id and src, then own, then the settings. region is added only when set,
  // and stretch only when not 1.
  Json j{{"id", d.id}, {"src", d.src}};
  if (d.own) j["own"] = Json{{"name", d.own->name}, {"art", to_json(d.own->art)}};
  j.update(Json{{"surface", d.surface}, {"op", d.op}, {"layout", d.layout}, {"align", d.align}, {"x", d.x},
                {"y", d.y}, {"size", d.size}, {"rotate", d.rotate}, {"mirror", d.mirror}, {"spacing", d.spacing},
                {"stroke", d.stroke}, {"density", d.density}, {"margin", d.margin}});
  if (d.region) j["region"] = *d.region;
  if (d.stretch != 1) j["stretch"] = d.stretch;
  return j;
}

Json to_json(const std::vector<Decoration>& decorations) {
  Json out = Json::array();
  for (const Decoration& d : decorations) out.push_back(to_json(d));
  return out;
}

// Cleaning and writing back normalises a stored list, so clean_decor on the output gives the same
// decorations.
Json clean_decor_json(const Json& list) { return to_json(clean_decor(list)); }

}  // namespace corvane::hinges
