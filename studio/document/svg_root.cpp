/*
 * Writes the opening tag of an SVG root element into a string. It adds an optional xmlns, the
 * caller's attributes before and after the size, an optional width and height in millimetres, and
 * the viewBox, then closes the tag as empty or open. svg_root wraps the same writer to return a
 * fresh string.
 */
#include "studio/document/svg_root.h"

#include "studio/document/numbers.h"
#include "studio/document/xml_text.h"

namespace corvane {
namespace {

void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  // Only the value is escaped; the name is written as given.
  append_escaped(out, value);
  out += '"';
}

}  // namespace

void append_svg_root(std::string& out, const SvgRoot& root) {
  out += "<svg";
  if (root.svg_namespace) append_attribute(out, "xmlns", kSvgNamespace);
  for (const SvgAttribute& attribute : root.before) append_attribute(out, attribute.name, attribute.value);
  // Width and height repeat view_w and view_h with an "mm" unit, so one viewBox unit maps to one
  // millimetre.
  if (root.size_in_mm) {
    out += " width=\"";
    append_number(out, root.view_w);
    out += "mm\" height=\"";
    append_number(out, root.view_h);
    out += "mm\"";
  }
  out += " viewBox=\"";
  append_number(out, root.view_x);
  out += ' ';
  append_number(out, root.view_y);
  out += ' ';
  append_number(out, root.view_w);
  out += ' ';
  append_number(out, root.view_h);
  out += '"';
  for (const SvgAttribute& attribute : root.after) append_attribute(out, attribute.name, attribute.value);
  // An open tag leaves the children and the closing tag to the caller.
  out += root.empty ? "/>" : ">";
}

std::string svg_root(const SvgRoot& root) {
  std::string out;
  append_svg_root(out, root);
  return out;
}

}  // namespace corvane
