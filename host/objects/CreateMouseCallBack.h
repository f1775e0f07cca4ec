// Interactive creation in a viewport, recorded instead of drawn. The user
// picks a class in the create panel and clicks and drags in a viewport: the
// host makes the object and its node, then hands each mouse event to the
// object's creation callback (GetCreateMouseCallBack) with the node's
// matrix, and puts the matrix the callback leaves into the node's
// transform. CREATE_STOP ends the creation with the node in the scene;
// CREATE_ABORT (a callback's answer to a right click, MOUSE_ABORT) deletes
// it again.
//
// The viewport's construction plane is the world's XY plane; a mouse
// position in pixels is a place on that plane, one pixel a unit, snapped
// to the grid (1 unit) when snapping is asked for.
#pragma once

#include <vector>

#include "Geometry.h"
#include "HostTypes.h"

class ClassDesc;
class INode;

struct IPoint2 {
  int x = 0;
  int y = 0;
};

// Mouse messages.
constexpr int MOUSE_ABORT = 0;
constexpr int MOUSE_POINT = 1;
constexpr int MOUSE_MOVE = 2;
constexpr int MOUSE_DBLCLICK = 3;
constexpr int MOUSE_FREEMOVE = 7;

// Answers of a creation callback.
constexpr int CREATE_CONTINUE = 1;
constexpr int CREATE_STOP = 0;
constexpr int CREATE_ABORT = -1;

// Snap flags.
constexpr DWORD SNAP_IN_PLANE = 1 << 0;

class HOST_API ViewExp {
 public:
  // The place on the construction plane under the mouse position m.
  Point3 SnapPoint(const IPoint2& m, IPoint2& out, Matrix3* plane = nullptr, DWORD flags = 0);
};

class CreateMouseCallBack {
 public:
  virtual ~CreateMouseCallBack() = default;
  // point counts the clicks so far (0 until the first click is released).
  virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
};

namespace host {

struct MouseEvent {
  int msg = MOUSE_POINT;
  IPoint2 at;
};

// The user creates an object of the class with these mouse events; the
// new node (null when the creation was aborted, the class makes no
// object, or the object has no creation callback).
HOST_API INode* CreateWithMouse(ClassDesc* cd, const std::vector<MouseEvent>& events);

}  // namespace host
