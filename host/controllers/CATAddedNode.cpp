/*
 * Makes an extra CAT node: a geometry object whose parameter block holds a transform controller,
 * and that controller references a parent Control. The controller answers the CAT control
 * interface with one function, the node that holds its parent, and reports an identity transform.
 * AddCATExtraNode wires parent, controller and object together and creates the node. Both classes
 * register once at static initialization.
 */
#include "CATAddedNode.h"

#include "CATFunctionInterface.h"
#include "CATPartControl.h"
#include "INode.h"
#include "Interface.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr int kParamsRef = 0;
constexpr ParamID kControlParam = 0;

host::StdClassDesc& ObjectDesc() {
  static host::StdClassDesc desc(
      GEOMOBJECT_CLASS_ID, CAT_ADDED_OBJECT_CLASS_ID, L"CATExtraObject", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATAddedObject(loading != FALSE)); }, false);
  return desc;
}

host::StdClassDesc& ControlDesc() {
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, CAT_ADDED_CONTROL_CLASS_ID, L"CAT Extra", L"CAT",
      [](BOOL) -> void* { return static_cast<Animatable*>(new CATAddedControl); }, false);
  return desc;
}

// P_AUTO_CONSTRUCT with kParamsRef lets MakeAutoParamBlocks build this block as the object's
// reference 0; registration calls this before registering the class so the block description
// exists.
ParamBlockDesc2& ObjectParams() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"CATExtraParams", 0, &ObjectDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      kControlParam, L"controller", TYPE_REFTARG, 0, 0, p_end,
      p_end);
  // clang-format on
  return params;
}

}  // namespace

CATAddedControl::CATAddedControl()
    : control_(std::make_unique<CATFunctionInterface>(CAT_CONTROL_INTERFACE,
                                                      [this](FunctionID fid, FPValue& result, FPParams&) {
                                                        // Any other function id is refused.
                                                        if (fid != catcontrol::kGetCATParentNode)
                                                          return FPS_NO_SUCH_FUNCTION;
                                                        // The answer is the node whose controller is
                                                        // parent_, found through the host.
                                                        result.LoadNode(host::FindNodeOfController(parent_));
                                                        return FPS_OK;
                                                      })) {}

CATAddedControl::~CATAddedControl() = default;

FPInterface* CATAddedControl::GetInterface(Interface_ID id) {
  // Other interface ids go to Control's own lookup.
  return id == CAT_CONTROL_INTERFACE ? control_.get() : Control::GetInterface(id);
}

void CATAddedControl::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) {
  // In relative mode val is left as given, so the incoming parent transform passes through
  // unchanged.
  if (method == CTRL_ABSOLUTE) *static_cast<Matrix3*>(val) = Matrix3();
}

RefTargetHandle CATAddedControl::GetReference(int i) { return i == 0 ? parent_ : nullptr; }

void CATAddedControl::SetReference(int i, RefTargetHandle rtarg) {
  // A target that is not a Control leaves the parent null.
  if (i == 0) parent_ = dynamic_cast<Control*>(rtarg);
}

RefTargetHandle CATAddedControl::Clone(RemapDir& remap) {
  auto* c = new CATAddedControl;
  remap.AddEntry(this, c);
  // The clone shares the same parent controller instead of cloning it.
  c->ReplaceReference(0, parent_);
  BaseClone(this, c, remap);
  return c;
}

CATAddedObject::CATAddedObject(bool loading) {
  // An object made for loading gets its block from the file's references.
  if (!loading) ObjectDesc().MakeAutoParamBlocks(this);
}

RefTargetHandle CATAddedObject::GetReference(int i) { return i == kParamsRef ? params_ : nullptr; }

void CATAddedObject::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kParamsRef) params_ = dynamic_cast<IParamBlock2*>(rtarg);
}

RefTargetHandle CATAddedObject::Clone(RemapDir& remap) {
  auto* c = new CATAddedObject(true);
  remap.AddEntry(this, c);
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  BaseClone(this, c, remap);
  return c;
}

namespace host {

INode* AddCATExtraNode(Control* parent) {
  auto* obj = new CATAddedObject(false);
  auto* control = new CATAddedControl;
  control->ReplaceReference(0, parent);
  // The controller is stored at time 0 in the block's reference parameter, which is how the object
  // holds it.
  obj->GetParamBlock(0)->SetValue(kControlParam, 0, static_cast<ReferenceTarget*>(control));
  return GetCOREInterface()->CreateObjectNode(obj, L"CATExtra");
}

void RegisterCATAddedNodeClasses() {
  // Guards against a second registration from the library load.
  static bool done = false;
  if (done) return;
  done = true;
  ObjectParams();
  RegisterHostClass(&ObjectDesc());
  RegisterHostClass(&ControlDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterCATAddedNodeClasses(), true);
}  // namespace
