// The data a shape object hands out: its curves as Bezier splines or as
// polylines, the nesting of its closed curves (which curve lies inside
// which) and the cap a closed shape gives when it is turned into a mesh.
// A shape object fills these for its caller; the caller owns them.
#pragma once

#include <vector>

#include "BitArray.h"
#include "Geometry.h"

using MtlID = USHORT;

// How a curve parameter is measured: evenly along the pieces, or along the
// curve's length (0 = start, 1 = end).
constexpr int PARAM_SIMPLE = 0;
constexpr int PARAM_NORMALIZED = 1;

// One curve: its knots in order; a closed curve joins the last knot back to
// the first.
struct ShapeCurve {
  std::vector<Point3> knots;
  bool closed = false;
};

class BezierShape {
 public:
  void NewShape() { splines.clear(); }
  int SplineCount() const { return static_cast<int>(splines.size()); }
  std::vector<ShapeCurve> splines;
};

class PolyShape {
 public:
  void NewShape() { lines.clear(); }
  int NumLines() const { return static_cast<int>(lines.size()); }
  std::vector<ShapeCurve> lines;
};

// A tree of integer entries: each entry names a curve (its data), the root
// has data -1. An entry is found by its data.
class GenericHierarchy {
 public:
  GenericHierarchy() { New(); }
  // Back to a lone root (data -1, no parent, no children).
  void New() {
    parent_.clear();
    children_.clear();
    children_.push_back({});  // the root's children
  }
  // Adds an entry under the entry holding parent (-1: the root). Answers
  // false when data is taken or parent does not exist.
  bool AddEntry(int data, int parent = -1) {
    if (data < 0 || Has(data) || (parent != -1 && !Has(parent))) return false;
    if (static_cast<size_t>(data) >= parent_.size()) {
      parent_.resize(static_cast<size_t>(data) + 1, kAbsent);
      children_.resize(static_cast<size_t>(data) + 2);
    }
    parent_[static_cast<size_t>(data)] = parent;
    children_[Slot(parent)].push_back(data);
    return true;
  }
  int Entries() const {
    int n = 0;
    for (int p : parent_) n += p != kAbsent ? 1 : 0;
    return n;
  }
  // The parent's data (-1 for the root's children), -2 when data is absent.
  int GetParent(int data) const { return Has(data) ? parent_[static_cast<size_t>(data)] : kAbsent; }
  int NumberOfChildren(int data) const {
    return (data == -1 || Has(data)) ? static_cast<int>(children_[Slot(data)].size()) : 0;
  }
  int GetChild(int data, int index) const {
    if (index < 0 || index >= NumberOfChildren(data)) return kAbsent;
    return children_[Slot(data)][static_cast<size_t>(index)];
  }
  int RootData() const { return -1; }

 private:
  static constexpr int kAbsent = -2;
  bool Has(int data) const {
    return data >= 0 && static_cast<size_t>(data) < parent_.size() && parent_[static_cast<size_t>(data)] != kAbsent;
  }
  static size_t Slot(int data) { return static_cast<size_t>(data + 1); }
  std::vector<int> parent_;                 // by data; kAbsent when no entry
  std::vector<std::vector<int>> children_;  // by data + 1 (slot 0: the root)
};

class ShapeHierarchy {
 public:
  explicit ShapeHierarchy(int curves = 0) { New(curves); }
  void New(int curves = 0) {
    hierarchy.New();
    reverse.SetSize(curves);
    reverse.ClearAll();
  }
  GenericHierarchy hierarchy;
  BitArray reverse;  // curves whose direction must be flipped for capping
};

// The cap of a closed shape: its outline points and the triangles that
// fill it (three point indices each).
class MeshCapInfo {
 public:
  std::vector<Point3> verts;
  std::vector<int> faces;
};

// Cap kinds for ShapeObject::MakeCap.
constexpr int CAPTYPE_MORPH = 0;
constexpr int CAPTYPE_GRID = 1;
