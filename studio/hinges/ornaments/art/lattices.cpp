// All-over patterns in a square tile: scales, hexagons, hemp stars, frets, circles, quatrefoils ...
// Only whole cells are drawn, so the tile's edge never cuts a figure in two.
#include <cmath>

#include "studio/hinges/ornaments/art/builders.h"
#include "studio/hinges/ornaments/art/canvas.h"

namespace corvane::hinges::art {
namespace {

constexpr double kSide = 100;
constexpr double kMargin = 2;

using Points = std::vector<Point>;

bool inside(const Shape& shape) {
  const geometry::Box box = geometry::path_box(shape);
  // The 1e-9 slack lets figures that end exactly on the margin through despite rounding.
  return box.min_x >= kMargin - 1e-9 && box.min_y >= kMargin - 1e-9 && box.max_x <= kSide - kMargin + 1e-9 &&
         box.max_y <= kSide - kMargin + 1e-9;
}

// A cell's figures at three levels, kept only when the main one lies wholly in the tile.
void keep(Layers& l, Shape one, Shape two, Shape three) {
  // Each of the three levels must fit, so a cell's detail is never kept without its main lines,
  // nor its main lines without their detail.
  if (!inside(one) || !inside(two) || !inside(three)) return;
  append(l.one, one);
  append(l.two, two);
  append(l.three, three);
}

Shape regular(Point c, double r, int sides, double start) {
  Points points;
  // Angles are polar's: a start of 0 gives a diamond with vertices up, right, down and left, and
  // 45 gives an upright square whose half diagonal is r.
  for (int i = 0; i < sides; ++i) points.push_back(polar(c, r, start + 360.0 * i / sides));
  return polyline(points, true);
}

// The part of a scale's arc of radius r that the two scales in front of it (half a step down, one
// radius to each side, of radius `front`) leave visible, as a half angle from the top.
double visible_half_angle(double r, double front) {
  // Angles are scanned in half degrees until a point on the arc falls inside the right-hand front
  // scale and above that scale's centre. The left side mirrors it, and 90 is returned if nothing
  // hides the arc.
  for (double a = 0; a <= 90; a += 0.5) {
    const Point p = polar({0, 0}, r, a);
    if (std::hypot(p.x - front, p.y - front / 2) < front && p.y < front / 2) return a;
  }
  return 90;
}

void scales(int cells, int variant, Layers& l) {
  // Scales 2r wide fit `cells` across between the margins: cells = 4 gives r = 12. Rows step r /
  // 2, hence twice as many rows as cells plus two.
  const double r = (kSide - 2 * kMargin) / (2 * cells);
  const int rows = cells * 2 + 2;
  for (int j = 0; j < rows; ++j) {
    // Odd rows shift right by r, and an extra column on each side lets shifted rows reach both
    // edges; keep drops what falls outside.
    for (int i = -1; i <= cells; ++i) {
      const Point c{kMargin + r + 2 * r * i + (j % 2 == 1 ? r : 0), kMargin + r + r / 2 * j};
      Shape arcs[3];
      for (int k = 0; k < 3; ++k) {
        // The arcs have radii r, 0.7r and 0.4r, each trimmed against the same front scale of
        // radius r.
        const double rk = r * (1 - 0.3 * k);
        const double half = visible_half_angle(rk, r);
        arcs[k] = arc(c, rk, -half, half);
      }
      if (variant == 1) append(arcs[2], circle({c.x, c.y - r * 0.15}, r * 0.08));
      keep(l, arcs[0], arcs[1], arcs[2]);
    }
  }
}

void hexagons(int cells, bool hemp, Layers& l) {
  const double r = (kSide - 2 * kMargin) / (cells * 1.5 + 0.5);
  // The hexagons have vertices left and right, so they are 2r wide and r√3 tall. Columns step 1.5r
  // and odd columns drop half a row so the cells tessellate.
  const double dy = r * std::sqrt(3.0);
  for (int i = 0; i <= cells; ++i) {
    for (int j = 0; j <= cells + 1; ++j) {
      const Point c{kMargin + r + i * 1.5 * r, kMargin + dy / 2 + j * dy + (i % 2 == 1 ? dy / 2 : 0)};
      Shape one = regular(c, r, 6, 30);
      Shape two, three;
      if (hemp) {
        for (int k = 0; k < 6; ++k) {
          // Each of the six triangles gets a spoke from the centre at level 1, and lines from its
          // two outer vertices and the centre to its centroid at level 2.
          const Point a = polar(c, r, 30 + 60.0 * k), b = polar(c, r, 90 + 60.0 * k);
          append(one, polyline(Points{c, a}));
          const Point g{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
          append(two, polyline(Points{a, g, b}));
          append(two, polyline(Points{g, c}));
        }
        three = circle(c, r * 0.06);
      } else {
        two = regular(c, r * 0.72, 6, 30);
        three = around(petal(polar(c, r * 0.08, 0), polar(c, r * 0.45, 0), r * 0.16), c, 6);
      }
      keep(l, std::move(one), std::move(two), std::move(three));
    }
  }
}

void squares(LatticeKind kind, int cells, int variant, Layers& l) {
  // s is one cell's side; h is half of it.
  const double s = (kSide - 2 * kMargin) / cells;
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      const Point c{kMargin + s * (i + 0.5), kMargin + s * (j + 0.5)};
      const double h = s / 2;
      Shape one, two, three;
      switch (kind) {
        case LatticeKind::fret:
          // An open path that hooks inwards, so neighbouring cells form a running fret.
          one = polyline(Points{{c.x - h, c.y + h}, {c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h * 0.5},
                                {c.x - h * 0.5, c.y + h * 0.5}, {c.x - h * 0.5, c.y - h * 0.5}, {c.x + h * 0.5, c.y - h * 0.5}},
                         false);
          two = polyline(Points{{c.x - h, c.y + h}, {c.x + h, c.y + h}});
          three = circle({c.x + h * 0.1, c.y}, h * 0.12);
          break;
        case LatticeKind::quatrefoils:
          one = quatrefoil(c, h * 0.5, h * 0.46);
          two = regular(c, h * 0.3, 4, 0);
          three = circle(c, h * 0.08);
          break;
        case LatticeKind::diamonds:
          one = regular(c, h, 4, 0);
          two = regular(c, h * 0.55, 4, 0);
          three = circle(c, h * 0.1);
          break;
        case LatticeKind::stars:
          one = regular(c, h * 0.95, 4, 0);
          append(one, regular(c, h * 0.95, 4, 45));
          two = circle(c, h * 0.45);
          three = around(petal(polar(c, h * 0.08, 0), polar(c, h * 0.36, 0), h * 0.14), c, 8);
          break;
        case LatticeKind::circles:
          one = circle(c, h * 0.9);
          two = circle(c, h * 0.55);
          three = circle(c, h * 0.12);
          // Variant 1 adds four petals on the diagonals, reaching the ring.
          if (variant == 1) append(one, around(petal(c, polar(c, h * 0.9, 0), h * 0.5), c, 4, 45));
          break;
        case LatticeKind::marks: {
          // Down each column the rows cycle through a dash, a cross and a ring.
          const int row = j % 3;
          if (row == 0) one = polyline(Points{{c.x - h * 0.8, c.y}, {c.x + h * 0.8, c.y}});
          if (row == 1) one = polyline(Points{{c.x - h * 0.5, c.y - h * 0.5}, {c.x + h * 0.5, c.y + h * 0.5}});
          if (row == 1) append(one, polyline(Points{{c.x + h * 0.5, c.y - h * 0.5}, {c.x - h * 0.5, c.y + h * 0.5}}));
          if (row == 2) one = circle(c, h * 0.35);
          two = polyline(Points{{c.x - h * 0.9, c.y + h * 0.9}, {c.x + h * 0.9, c.y + h * 0.9}});
          three = circle({c.x, c.y - h * 0.7}, h * 0.1);
          // Variant 1 swaps the levels, so the underline becomes the main line and the mark moves
          // to level 2.
          if (variant == 1) std::swap(one, two);
          break;
        }
        case LatticeKind::triangles:
          one = polyline(Points{{c.x - h, c.y + h}, {c.x, c.y - h}, {c.x + h, c.y + h}}, true);
          two = polyline(Points{{c.x - h * 0.5, c.y + h * 0.6}, {c.x, c.y - h * 0.3}, {c.x + h * 0.5, c.y + h * 0.6}}, true);
          three = circle({c.x, c.y + h * 0.3}, h * 0.1);
          break;
        case LatticeKind::waves: {
          Points wave;
          // Nine samples span the cell and cover one full sine period, since k = 8 gives 2π.
          for (int k = 0; k <= 8; ++k) wave.push_back({c.x - h + s * k / 8, c.y + h * 0.35 * std::sin(kPi * k / 4)});
          one = smooth(wave);
          two = moved(smooth(wave), 0, -h * 0.55);
          three = circle({c.x - h * 0.5, c.y + h * 0.6}, h * 0.1);
          break;
        }
        default:
          // Vertices 1.414h out at 45 degrees put the corners near (±h, ±h), outlining the whole
          // cell.
          one = regular(c, h * 1.414, 4, 45);
          two = regular(c, h * 0.99, 4, 45);
          three = regular(c, h * 0.45, 4, 45);
          break;
      }
      keep(l, std::move(one), std::move(two), std::move(three));
    }
  }
}

}  // namespace

OrnamentArt lattice(const Lattice& lat) {
  Canvas canvas(kSide, kSide);
  Layers l;
  switch (lat.kind) {
    case LatticeKind::scales: scales(lat.cells, lat.variant, l); break;
    case LatticeKind::hexagons: hexagons(lat.cells, false, l); break;
    case LatticeKind::hemp_star: hexagons(lat.cells, true, l); break;
    // Every kind other than scales, hexagons and hemp_star is drawn by the square grid.
    default: squares(lat.kind, lat.cells, lat.variant, l); break;
  }
  // Each level's shapes from all cells become one path.
  canvas.lines(l);
  return canvas.done();
}

}  // namespace corvane::hinges::art
