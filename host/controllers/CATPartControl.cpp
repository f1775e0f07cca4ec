/*
 * Implements one transform controller class for CAT rig parts and hubs; the hub flag picks the
 * class ID and name, so two descriptors register it. A part holds its transform in tm_ and its
 * name, and two function interfaces forward to DispatchControl and DispatchTransform. The part's
 * node and its CAT parent node are found on demand, the node through its dependents and the parent
 * by walking up the scene, so no references are stored. Save writes the transform and then a name
 * chunk; Load reads chunks until their end.
 */
#include "CATPartControl.h"

#include "CATFunctionInterface.h"
#include "ChunkIO.h"
#include "DependentIterator.h"
#include "INode.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Chunk that holds the part's name; it is written after the transform's data.
constexpr USHORT kNameChunk = 0x0110;

host::StdClassDesc& PartDesc() {
  // The loading flag is ignored; both factories make an unnamed part, this one with the hub flag
  // off.
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, CAT_PART_CONTROL_CLASS_ID, L"CAT Part", L"CAT",
      [](BOOL) -> void* { return static_cast<Animatable*>(new CATPartControl); }, false);
  return desc;
}

host::StdClassDesc& HubDesc() {
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, CAT_HUB_CONTROL_CLASS_ID, L"CAT Hub", L"CAT",
      [](BOOL) -> void* { return static_cast<Animatable*>(new CATPartControl(WStr(), true)); }, false);
  return desc;
}

}  // namespace

CATPartControl::CATPartControl(const WStr& name, bool hub)
    : name_(name),
      hub_(hub),
      control_(std::make_unique<CATFunctionInterface>(
          CAT_CONTROL_INTERFACE, [this](FunctionID f, FPValue& r, FPParams& p) { return DispatchControl(f, r, p); })),
      transform_(std::make_unique<CATFunctionInterface>(
          CAT_TRANSFORM_INTERFACE,
          [this](FunctionID f, FPValue& r, FPParams& p) { return DispatchTransform(f, r, p); })) {}

CATPartControl::~CATPartControl() = default;

FPInterface* CATPartControl::GetInterface(Interface_ID id) {
  if (id == CAT_CONTROL_INTERFACE) return control_.get();
  if (id == CAT_TRANSFORM_INTERFACE) return transform_.get();
  return Control::GetInterface(id);
}

void CATPartControl::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) { tm_.GetValue(val, method); }

void CATPartControl::SetValue(TimeValue, void* val, int, GetSetMethod method) { tm_.SetValue(val, method); }

void CATPartControl::SetTransform(const Matrix3& m) { tm_.Set(m); }

INode* CATPartControl::GetNode() { return host::FindNodeOfController(this); }

INode* CATPartControl::GetCATParentNode() {
  INode* node = GetNode();
  // The walk starts at the parent of the part's node and stops before the scene root. The nearest
  // ancestor driven by a CAT parent wins.
  for (INode* up = node ? node->GetParentNode() : nullptr; up && !up->IsRootNode(); up = up->GetParentNode()) {
    Control* c = up->GetTMController();
    if (c && c->ClassID() == CAT_PARENT_TRANS_CLASS_ID) return up;
  }
  return nullptr;
}

FPStatus CATPartControl::DispatchControl(FunctionID fid, FPValue& result, FPParams&) {
  switch (fid) {
    case catcontrol::kGetCATParentNode:
      result.LoadNode(GetCATParentNode());
      return FPS_OK;
    case catcontrol::kGetPartName:
      result.LoadString(TYPE_TSTR_BV, name_);
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

FPStatus CATPartControl::DispatchTransform(FunctionID fid, FPValue& result, FPParams& p) {
  switch (fid) {
    case cattransform::kGetTransform:
      result.LoadMatrix3(TYPE_MATRIX3_BV, tm_.Get());
      return FPS_OK;
    case cattransform::kSetTransform:
      // FPBaseType strips the by-value and by-reference variants, so a MATRIX3_BV argument passes.
      // A missing, wrong-typed or null argument fails and leaves the transform unchanged.
      if (p.Count() < 1 || FPBaseType(p.params[0].type) != TYPE_MATRIX3 || !p.params[0].m) return FPS_FAIL;
      SetTransform(*p.params[0].m);
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

RefTargetHandle CATPartControl::Clone(RemapDir& remap) {
  // The name and hub flag carry over, so the clone keeps the class ID of its source.
  auto* c = new CATPartControl(name_, hub_);
  remap.AddEntry(this, c);
  tm_.CopyTo(c->tm_);
  BaseClone(this, c, remap);
  return c;
}

IOResult CATPartControl::Save(ISave* isave) {
  IOResult r = tm_.Save(isave);
  if (r != IO_OK) return r;
  // The name chunk is written only when the transform saved successfully.
  return host::WriteStringChunk(isave, kNameChunk, name_);
}

IOResult CATPartControl::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    // Every chunk goes to tm_ first. For the name chunk, that result is replaced by the string
    // read, and the first failing chunk ends the load.
    IOResult r = tm_.ReadChunk(iload);
    if (iload->CurChunkID() == kNameChunk) r = iload->ReadWStringChunk(name_);
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // IO_END from OpenChunk is the normal end of the chunks and counts as success.
  return res == IO_END ? IO_OK : res;
}

namespace host {

// Returns the first dependent that is a node whose transform controller is c itself; other makers
// that refer to c are passed over.
INode* FindNodeOfController(Control* c) {
  if (!c) return nullptr;
  DependentIterator it(c);
  while (ReferenceMaker* maker = it.Next()) {
    if (maker->SuperClassID() != BASENODE_CLASS_ID) continue;
    auto* node = dynamic_cast<INode*>(maker);
    if (node && node->GetTMController() == c) return node;
  }
  return nullptr;
}

// Guarded by done so that repeated calls register the two descriptors only once.
void RegisterCATPartControlClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&PartDesc());
  RegisterHostClass(&HubDesc());
}

}  // namespace host

namespace {
// Runs the registration during static initialisation of this file.
const bool g_registered = (host::RegisterCATPartControlClass(), true);
}  // namespace
