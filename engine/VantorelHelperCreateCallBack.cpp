/*
 * Places a new helper in a viewport through one shared mouse callback that is rebound to whichever
 * helper asks for it. Point 0 gives the helper's node the creation colour and snaps it to the
 * mouse; point 1 follows the mouse, and a click there ends creation.
 */
#include "engine/VantorelHelperCreateCallBack.h"

#include "INode.h"
#include "Interface.h"
#include "RefMessages.h"
#include "UIColors.h"
#include "engine/VantorelHelper.h"

namespace {

constexpr float kChannelScale = 255.0f;

// The helper's node, found by the handle it writes into the query's part id.
INode* NodeOf(VantorelHelper* helper) {
  if (!helper) return nullptr;
  ULONG handle = 0;
  // The handle is written back through the part id pointer; if it is still 0, no node answered and
  // the result is null.
  helper->NotifyDependents(FOREVER, reinterpret_cast<PartID>(&handle), REFMSG_GET_NODE_HANDLE, NOTIFY_ALL, TRUE);
  return handle ? GetCOREInterface()->GetINodeByHandle(handle) : nullptr;
}

DWORD WireColorOf(const Point3& rgb) {
  // Each 0..1 channel is scaled to a byte, with red in the lowest byte: (1, 0.5, 0) gives 0xFF |
  // (0x7F << 8) = 0x7FFF.
  auto channel = [](float v) { return static_cast<DWORD>(v * kChannelScale) & 0xFF; };
  return channel(rgb.x) | (channel(rgb.y) << 8) | (channel(rgb.z) << 16);
}

}  // namespace

int VantorelHelperCreateCallBack::proc(ViewExp* vpt, int msg, int point, int /*flags*/, IPoint2 m, Matrix3& mat) {
  if (msg != MOUSE_POINT && msg != MOUSE_MOVE) return msg == MOUSE_ABORT ? CREATE_ABORT : CREATE_CONTINUE;
  IPoint2 snapped;
  switch (point) {
    case 0:
      if (INode* node = NodeOf(helper_)) node->SetWireColor(WireColorOf(GetUIColor(COLOR_CREATION)));
      mat.SetTrans(vpt->SnapPoint(m, snapped, nullptr, SNAP_IN_PLANE));
      return CREATE_CONTINUE;
    case 1:
      mat.SetTrans(vpt->SnapPoint(m, snapped, nullptr, SNAP_IN_PLANE));
      return msg == MOUSE_POINT ? CREATE_STOP : CREATE_CONTINUE;
    default:
      return CREATE_CONTINUE;
  }
}

CreateMouseCallBack* VantorelHelper::GetCreateMouseCallBack() {
  static VantorelHelperCreateCallBack callback;
  callback.SetHelper(this);
  return &callback;
}
