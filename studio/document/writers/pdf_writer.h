#pragma once
// The drawing as a vector PDF 1.4, one page per given page drawing: each layer's lines stroked (or
// filled even-odd) in its colour, texts in Helvetica, JPEG pictures as they are and plain PNG pictures
// with their compressed rows as they are. Content streams are left uncompressed.
#include <span>
#include <string>

#include "studio/document/writers/drawing.h"

namespace corvane::writers {

struct PdfResult {
  std::string pdf;
  int pages = 0;
  int skipped = 0;  // pictures that are not a JPEG or a plain PNG
};

// `pages` are page drawings (the page's rectangle at 0, 0, width x height mm); `line_width` in mm.
PdfResult write_pdf(std::span<const Drawing> pages, double line_width);

// "<n> picture(s) is/are not a JPEG or a plain PNG and is/are left out of the PDF."
std::string pdf_skipped_note(int skipped);

}  // namespace corvane::writers
