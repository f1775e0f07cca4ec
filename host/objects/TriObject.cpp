/*
 * Defines a geometry object that evaluates to itself and keeps no state of its own. Its class
 * description is registered once with the host, both through the exported function and through a
 * namespace-scope initializer that runs when the library is loaded.
 */
#include "TriObject.h"

#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace {

class TriObject : public GeomObject {
 public:
  Class_ID ClassID() override { return TRIOBJ_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override { s = L"Editable Mesh"; }
  void InitNodeName(WStr& s) override { s = L"Mesh"; }
  ObjectState Eval(TimeValue /*t*/) override { return ObjectState(this); }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* t = new TriObject();
    BaseClone(this, t, remap);
    return t;
  }
};

}  // namespace

namespace host {

void RegisterTriObjectClass() {
  static bool done = false;
  if (done) return;
  done = true;
  static StdClassDesc desc(GEOMOBJECT_CLASS_ID, TRIOBJ_CLASS_ID, L"Editable Mesh", L"",
                           [](BOOL) -> void* { return new TriObject(); });
  RegisterHostClass(&desc);
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterTriObjectClass(), true);
}  // namespace
