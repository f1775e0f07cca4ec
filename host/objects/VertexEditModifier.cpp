/*
 * Implements two modifier classes that share one type and differ only in the class id they are
 * created with. It also provides functions that read and write one vertex value in a modifier's
 * local data on a given node. The setter finds the node's mod context, builds before and after
 * copies of the data, and installs a restore record that swaps between them.
 */
#include "VertexEditModifier.h"

#include <memory>

#include "FunctionRestore.h"
#include "ModifierStack.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"
#include "VertexEditData.h"

namespace {

class VertexEditModifier : public Modifier {
 public:
  explicit VertexEditModifier(Class_ID cid) : cid_(cid) {}
  Class_ID ClassID() override { return cid_; }
  void GetClassName(WStr& s, bool) const override {
    s = cid_ == EDIT_POLY_MOD_CLASS_ID ? L"Edit Poly" : L"Poly Select";
  }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* m = new VertexEditModifier(cid_);
    remap.AddEntry(this, m);
    CopyModifierState(m);
    BaseClone(this, m, remap);
    return m;
  }

 private:
  Class_ID cid_;
};

ModContext* ContextOf(INode& node, Modifier& mod) {
  int index = -1;
  // index receives the position of mod within the derived object found; if there is no such level,
  // the result is null.
  IDerivedObject* level = host::FindNodeModifier(node, &mod, &index);
  return level ? level->GetModContext(index) : nullptr;
}

VertexEditData* CopyOf(LocalModData* data) {
  auto* edit = dynamic_cast<VertexEditData*>(data);
  // Data of any other type, or none, starts the copy as an empty map.
  return edit ? new VertexEditData(*edit) : new VertexEditData;
}

}  // namespace

namespace host {

BOOL SetModifierVertexValue(INode& node, Modifier& mod, int index, const Point3& value) {
  ModContext* mc = ContextOf(node, mod);
  if (!mc) return FALSE;
  std::shared_ptr<VertexEditData> before(CopyOf(mc->localData));
  std::shared_ptr<VertexEditData> after(CopyOf(mc->localData));
  // Only after is changed, so before keeps the values as they were for undo.
  after->values[index] = value;
  // The application outlives the records only while the stack holds it;
  // the records find the context again through the node.
  INode* at = &node;
  Modifier* m = &mod;
  auto apply = [at, m](const std::shared_ptr<VertexEditData>& data) {
    // If the modifier has left the node's stack by the time undo or redo runs, the record does
    // nothing.
    if (ModContext* ctx = ContextOf(*at, *m)) {
      delete ctx->localData;
      // Each apply installs a fresh copy, so the shared before and after snapshots stay untouched
      // and can be applied again on every undo and redo.
      ctx->localData = new VertexEditData(*data);
      m->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
    }
  };
  PutRestore(
      &mod, [apply, before] { apply(before); }, [apply, after] { apply(after); });
  apply(after);
  return TRUE;
}

BOOL GetModifierVertexValue(INode& node, Modifier& mod, int index, Point3& value) {
  ModContext* mc = ContextOf(node, mod);
  auto* data = mc ? dynamic_cast<VertexEditData*>(mc->localData) : nullptr;
  // A missing context and local data of another type both give FALSE.
  if (!data) return FALSE;
  auto it = data->values.find(index);
  if (it == data->values.end()) return FALSE;
  value = it->second;
  return TRUE;
}

void RegisterVertexEditModifierClasses() {
  RegisterVertexEditDataKind();
  static StdClassDesc editPoly(OSM_CLASS_ID, EDIT_POLY_MOD_CLASS_ID, L"Edit Poly", L"Modifiers",
                               [](BOOL) -> void* { return new VertexEditModifier(EDIT_POLY_MOD_CLASS_ID); });
  static StdClassDesc polySelect(OSM_CLASS_ID, POLY_SELECT_MOD_CLASS_ID, L"Poly Select", L"Modifiers",
                                 [](BOOL) -> void* { return new VertexEditModifier(POLY_SELECT_MOD_CLASS_ID); });
  RegisterHostClass(&editPoly);
  RegisterHostClass(&polySelect);
}

}  // namespace host
