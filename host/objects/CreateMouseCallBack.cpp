/*
 * Replays a recorded list of mouse events through an object's creation callback, as the create
 * panel would. The class makes the object, the interface makes its node, and each answer decides
 * whether the node keeps the callback's matrix, stays as it is or is deleted.
 */
#include "CreateMouseCallBack.h"

#include <cmath>

#include "ClassDesc.h"
#include "Control.h"
#include "INode.h"
#include "Interface.h"
#include "Object.h"

Point3 ViewExp::SnapPoint(const IPoint2& m, IPoint2& out, Matrix3* /*plane*/, DWORD flags) {
  Point3 p(static_cast<float>(m.x), static_cast<float>(m.y), 0.0f);
  // Snapping rounds each coordinate to a whole unit, so (3.6, 2.2) lands on (4, 2).
  if (flags & SNAP_IN_PLANE) p = Point3(std::round(p.x), std::round(p.y), 0.0f);
  out = m;
  return p;
}

namespace host {

INode* CreateWithMouse(ClassDesc* cd, const std::vector<MouseEvent>& events) {
  auto* object = cd ? static_cast<Object*>(cd->Create(FALSE)) : nullptr;
  if (!object) return nullptr;
  CreateMouseCallBack* callback = object->GetCreateMouseCallBack();
  Interface* ip = GetCOREInterface();
  INode* node = ip->CreateObjectNode(object);
  if (!node) return nullptr;  // a handler deleted it, and the object with it
  if (!callback) {
    ip->DeleteNode(node, FALSE, FALSE);
    return nullptr;
  }
  ViewExp viewport;
  Matrix3 mat;
  int point = 0;
  for (const MouseEvent& event : events) {
    const int result = callback->proc(&viewport, event.msg, point, 0, event.at, mat);
    if (result == CREATE_ABORT) {
      ip->DeleteNode(node, FALSE, FALSE);
      return nullptr;
    }
    // Every answer but abort, the stopping one included, leaves its matrix in the node.
    node->SetNodeTM(0, mat);
    if (result == CREATE_STOP) return node;
    // Only clicks advance the count, so a drag after the first click still reports point 1.
    if (event.msg == MOUSE_POINT) ++point;
  }
  return node;
}

}  // namespace host
