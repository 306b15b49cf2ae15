#pragma once
// The rows of the ornament library before anything is measured: what each ornament is called, where
// it belongs and how it is drawn.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "studio/hinges/ornaments/catalogue.h"

namespace corvane::hinges {

struct LibraryOrnament {
  std::string id;
  std::string name;
  std::string category;
  std::string style;
  std::string role;
  std::vector<std::string> tags;
  std::function<OrnamentArt()> draw;
};

// The library's rows by category group, in no particular order.
void add_eastern_ornaments(std::vector<LibraryOrnament>& rows);   // Persian, Islamic, Japanese, Chinese, Indian
void add_western_ornaments(std::vector<LibraryOrnament>& rows);   // European, African, American, Celtic
void add_classic_ornaments(std::vector<LibraryOrnament>& rows);   // botanical, medallions, architecture, tiles, Thai

// Every row in catalogue order: the featured ones first, in their order, then by category.
std::vector<LibraryOrnament> library_rows();

// What the build measured of one ornament's drawing (catalogue_measure.h); `issues` holds one sentence
// a line.
struct MeasuredOrnament {
  const char* id;
  double aspect;
  double min_size;
  int complexity;
  const char* status;
  int nodes;
  const char* issues;
  bool fills;  // it has filled areas, so it is best engraved
};

// The table the build writes by measuring every row (corvane-ornament-measure), in catalogue order.
std::span<const MeasuredOrnament> measured_ornaments();

}  // namespace corvane::hinges
