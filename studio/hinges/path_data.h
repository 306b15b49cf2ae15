#pragma once
// Writes SVG path data in the studio's form ("M x,y L x,y A r,r 0 0,1 x,y Z"): absolute commands,
// every number through the shared micron formatter, an offset added to every point.
#include <string>

#include "studio/document/numbers.h"

namespace corvane::hinges {

class PathData {
 public:
  PathData(double ox, double oy) : ox_(ox), oy_(oy) {}

  void move_to(double x, double y) { point('M', x, y); }
  void line_to(double x, double y) { point('L', x, y); }
  void arc_to(double r, bool large_arc, bool sweep, double x, double y) {
    command('A');
    d_ += ' ';
    append_number(d_, r);
    d_ += ',';
    append_number(d_, r);
    d_ += large_arc ? " 0 1," : " 0 0,";
    d_ += sweep ? "1 " : "0 ";
    coordinates(x, y);
  }
  // A full circle as two half-circle arcs.
  void circle(double cx, double cy, double r) {
    move_to(cx - r, cy);
    arc_to(r, false, true, cx + r, cy);
    arc_to(r, false, true, cx - r, cy);
    close();
  }
  void close() { command('Z'); }

  const std::string& text() const { return d_; }
  std::string take() { return std::move(d_); }

 private:
  void command(char c) {
    if (!d_.empty()) d_ += ' ';
    d_ += c;
  }
  void coordinates(double x, double y) {
    append_number(d_, x + ox_);
    d_ += ',';
    append_number(d_, y + oy_);
  }
  void point(char c, double x, double y) {
    command(c);
    d_ += ' ';
    coordinates(x, y);
  }

  std::string d_;
  double ox_;
  double oy_;
};

}  // namespace corvane::hinges
