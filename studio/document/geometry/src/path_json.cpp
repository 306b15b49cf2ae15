/*
 * Converts between stored JSON and lists of Subpath. read_subpaths walks an array of objects, each
 * holding a closed flag and a nodes array, and write_subpaths emits the same shape. Each node is
 * an object with x and y, optional i and o handle points, and k set to "smooth" when the node is
 * smooth. Reading skips whatever does not fit that shape instead of failing.
 */
#include "studio/document/geometry/path_json.h"

#include <cmath>

namespace corvane::geometry {

namespace {

// Accepts only an object whose x and y are finite numbers. NaN or infinity gives nullopt, which
// drops the node or the handle.
std::optional<Point> read_point(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto x = value.find("x");
  auto y = value.find("y");
  if (x == value.end() || y == value.end() || !x->is_number() || !y->is_number()) return std::nullopt;
  Point p{x->get<double>(), y->get<double>()};
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return p;
}

// A missing key and a malformed point both give nullopt, so a broken handle reads as no handle
// rather than dropping the node.
std::optional<Point> read_handle(const Json& node, const char* key) {
  auto found = node.find(key);
  return found == node.end() ? std::nullopt : read_point(*found);
}

Json point_json(Point p) { return Json{{"x", p.x}, {"y", p.y}}; }

}  // namespace

std::vector<Subpath> read_subpaths(const Json& stored) {
  std::vector<Subpath> subpaths;
  if (!stored.is_array()) return subpaths;
  for (const Json& entry : stored) {
    if (!entry.is_object()) continue;
    Subpath subpath;
    auto closed = entry.find("closed");
    // Anything but a JSON true, including a missing key or the string "true", reads as open.
    subpath.closed = closed != entry.end() && closed->is_boolean() && closed->get<bool>();
    auto nodes = entry.find("nodes");
    // An entry without a nodes array is skipped entirely, closed flag and all.
    if (nodes == entry.end() || !nodes->is_array()) continue;
    for (const Json& node : *nodes) {
      std::optional<Point> p = read_point(node);
      if (!p) continue;
      auto kind = node.find("k");
      // Any other k value, or none, reads as a corner node.
      bool smooth = kind != node.end() && kind->is_string() && kind->get<std::string>() == "smooth";
      subpath.nodes.push_back({*p, read_handle(node, "i"), read_handle(node, "o"), smooth});
    }
    // A subpath whose nodes were all invalid is dropped, so the result never holds an empty
    // subpath.
    if (!subpath.nodes.empty()) subpaths.push_back(std::move(subpath));
  }
  return subpaths;
}

Json write_subpaths(std::span<const Subpath> subpaths) {
  Json list = Json::array();
  for (const Subpath& subpath : subpaths) {
    Json nodes = Json::array();
    for (const PathNode& node : subpath.nodes) {
      Json written = point_json(node.p);
      // Absent handles and a false smooth flag are left out; read_subpaths reads missing keys back
      // as those same values.
      if (node.in) written["i"] = point_json(*node.in);
      if (node.out) written["o"] = point_json(*node.out);
      if (node.smooth) written["k"] = "smooth";
      nodes.push_back(std::move(written));
    }
    list.push_back(Json{{"closed", subpath.closed}, {"nodes", std::move(nodes)}});
  }
  return list;
}

}  // namespace corvane::geometry
