/*
 * Joins the library rows with the measurements recorded for them into one catalogue, built on
 * first use and kept for the program's life. Infos follow row order one for one. Lookups search
 * linearly by id and take the first match. Each request for a drawing calls the row's draw
 * function anew.
 */
#include "studio/hinges/ornaments/catalogue.h"

#include <algorithm>

#include "studio/hinges/ornaments/catalogue_table.h"

namespace corvane::hinges {

namespace {

// The library with what the build measured of each ornament, put together once on first use.
struct Library {
  std::vector<LibraryOrnament> rows;
  std::vector<OrnamentInfo> infos;
};

// Splits on newlines: "a\n\nb\n" gives "a", "", "b", because a trailing newline adds no empty
// line. Empty text gives nothing.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    out.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

// A drawing with fills is suggested for engraving at 0.4 mm, one with only lines for scoring at
// 0.2 mm.
OrnamentInfo info_of(const LibraryOrnament& row, const MeasuredOrnament& m) {
  return {row.id, row.name, row.category, row.style, row.role, row.tags, m.aspect, m.min_size,
          m.fills ? "engrave" : "score", m.fills ? 0.4 : 0.2, m.complexity, {m.status, lines_of(m.issues), m.nodes}};
}

const Library& library() {
  static const Library built = [] {
    Library lib{library_rows(), {}};
    const std::span<const MeasuredOrnament> measured = measured_ornaments();
    for (const LibraryOrnament& row : lib.rows) {
      const auto found = std::ranges::find(measured, std::string_view(row.id), [](const MeasuredOrnament& m) { return std::string_view(m.id); });
      // A row with no measurement still gets an entry, marked invalid with the issue "It was not
      // measured.", so it is never dropped from the catalogue.
      lib.infos.push_back(info_of(row, found != measured.end() ? *found : MeasuredOrnament{row.id.c_str(), 1, 0, 1, "invalid", 0, "It was not measured.", false}));
    }
    return lib;
  }();
  return built;
}

}  // namespace

std::span<const OrnamentInfo> ornament_catalogue() { return library().infos; }

const OrnamentInfo* find_ornament(std::string_view id) {
  const auto all = ornament_catalogue();
  const auto found = std::ranges::find(all, id, &OrnamentInfo::id);
  return found == all.end() ? nullptr : &*found;
}

std::optional<OrnamentArt> ornament_art(std::string_view id) {
  const std::vector<LibraryOrnament>& rows = library().rows;
  const auto found = std::ranges::find(rows, id, &LibraryOrnament::id);
  if (found == rows.end()) return std::nullopt;
  return found->draw();
}

}  // namespace corvane::hinges
