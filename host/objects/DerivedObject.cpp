// Derived objects and the modifier applications they hold.
//
// Stack edits change two things: the table of application slots and the
// reference in a slot. The slot table has undo records of its own; the
// reference change is recorded by the reference system. Both are bracketed
// by notice records, so that undo and redo tell the dependents of the
// structure change once the whole edit is back in place.
#include "DerivedObject.h"

#include <algorithm>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

int g_stackEditDepth = 0;
std::vector<AnimHandle> g_keptNotices;

constexpr USHORT kAppTmChunk = 0x0010;
constexpr USHORT kAppBoxChunk = 0x0011;
constexpr USHORT kCountChunk = 0x0010;
// A derived object of a file never has more modifiers than this.
constexpr int kMaxModifiers = 100000;

// One application of a modifier: references the modifier and owns the
// context of that application.
class ModApp : public ReferenceTarget {
 public:
  // Copies mc; without one the context has an identity transform and an
  // empty box.
  ModApp(bool ws, const ModContext* mc) : ws_(ws) {
    if (mc) {
      mc_ = *mc;
    } else {
      mc_.tm = new Matrix3();
      mc_.box = new Box3();
    }
  }

  SClass_ID SuperClassID() override { return ws_ ? WSMODAPP_CLASS_ID : MODAPP_CLASS_ID; }
  Class_ID ClassID() override { return ws_ ? WSMODAPP_CLASS : MODAPP_CLASS; }
  void GetClassName(WStr& s, bool /*localized*/) const override {
    s = ws_ ? L"World Space Modifier Application" : L"Modifier Application";
  }

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? mod_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) mod_ = rtarg;
  }
  // Null when the slot holds something else (a damaged file's).
  Modifier* GetModifier() { return dynamic_cast<Modifier*>(mod_); }
  ModContext* GetModContext() { return &mc_; }

  RefTargetHandle Clone(RemapDir& remap) override {
    auto* app = new ModApp(ws_, &mc_);
    app->ReplaceReference(0, remap.CloneRef(mod_));
    BaseClone(this, app, remap);
    return app;
  }

  // The context's transform and box (local data stays with the session).
  IOResult Save(ISave* isave) override {
    IOResult res = IO_OK;
    if (mc_.tm) res = host::WriteValueChunk(isave, kAppTmChunk, *mc_.tm);
    if (res == IO_OK && mc_.box) res = host::WriteValueChunk(isave, kAppBoxChunk, *mc_.box);
    return res;
  }
  IOResult Load(ILoad* iload) override {
    delete mc_.tm;
    delete mc_.box;
    mc_.tm = nullptr;
    mc_.box = nullptr;
    IOResult res = IO_OK;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = IO_OK;
      if (iload->CurChunkID() == kAppTmChunk) {
        Matrix3 m;
        r = host::ReadValue(iload, m);
        if (r == IO_OK) mc_.tm = new Matrix3(m);
      } else if (iload->CurChunkID() == kAppBoxChunk) {
        Box3 b;
        r = host::ReadValue(iload, b);
        if (r == IO_OK) mc_.box = new Box3(b);
      }
      iload->CloseChunk();
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }

 private:
  bool ws_;
  ReferenceTarget* mod_ = nullptr;
  ModContext mc_;
};

class DerivedObj : public IDerivedObject {
 public:
  explicit DerivedObj(bool ws) : ws_(ws) {}

  Class_ID ClassID() override { return ws_ ? WSM_DERIVOB_CLASS_ID : DERIVOB_CLASS_ID; }
  void GetClassName(WStr& s, bool /*localized*/) const override {
    s = ws_ ? L"World Space Derived Object" : L"Derived Object";
  }
  void* GetInterface(ULONG id) override {
    return id == I_DERIVEDOBJECT ? static_cast<IDerivedObject*>(this) : IDerivedObject::GetInterface(id);
  }
  FPInterface* GetInterface(Interface_ID id) override { return IDerivedObject::GetInterface(id); }
  BOOL IsWorldSpaceObject() override { return ws_ ? TRUE : FALSE; }
  Object* FindBaseObject() override { return GetObjRef() ? GetObjRef()->FindBaseObject() : nullptr; }
  void InitNodeName(WStr& s) override {
    if (Object* below = GetObjRef()) {
      below->InitNodeName(s);
    } else {
      IDerivedObject::InitNodeName(s);
    }
  }

  // The stack.
  void AddModifier(Modifier* mod, ModContext* mc, int before) override {
    if (!mod) return;
    int at = std::clamp(before, 0, NumModifiers());
    auto* app = new ModApp(ws_, mc);
    app->ReplaceReference(0, mod);
    PutNotice(true);
    InsertSlot(at);
    ReplaceReference(1 + at, app);
    PutNotice(false);
    StructureChanged();
  }

  void DeleteModifier(int index) override {
    if (index < 0 || index >= NumModifiers()) return;
    PutNotice(true);
    ReplaceReference(1 + index, nullptr);
    EraseSlot(index);
    PutNotice(false);
    StructureChanged();
  }

  int NumModifiers() override { return static_cast<int>(apps_.size()); }

  Modifier* GetModifier(int index) override {
    ModApp* app = App(index);
    return app ? app->GetModifier() : nullptr;
  }

  void SetModifier(int index, Modifier* mod) override {
    ModApp* app = App(index);
    if (!app || app->GetModifier() == mod) return;
    PutNotice(true);
    app->ReplaceReference(0, mod);
    PutNotice(false);
    StructureChanged();
  }

  ModContext* GetModContext(int index) override {
    ModApp* app = App(index);
    return app ? app->GetModContext() : nullptr;
  }

  int GetModifierIndex(Modifier* mod) override {
    for (int i = 0; i < NumModifiers(); ++i)
      if (GetModifier(i) == mod) return i;
    return -1;
  }

  Object* GetObjRef() override { return dynamic_cast<Object*>(obj_); }

  RefResult ReferenceObject(Object* pob) override {
    if (pob == obj_) return REF_SUCCEED;
    PutNotice(true);
    RefResult res = ReplaceReference(0, pob);
    PutNotice(false);
    StructureChanged();
    return res;
  }

  ObjectState Eval(TimeValue t, int modIndex) override {
    Object* below = GetObjRef();
    ObjectState os = below ? below->Eval(t) : ObjectState(static_cast<Object*>(this));
    for (int i = NumModifiers() - 1; i >= std::max(modIndex, 0); --i) {
      ModApp* app = App(i);
      Modifier* mod = app ? app->GetModifier() : nullptr;
      if (mod && mod->IsEnabled()) mod->ModifyObject(t, *app->GetModContext(), &os, nullptr);
    }
    return os;
  }

  // References: 0 the object below, 1 + i the application of modifier i.
  int NumRefs() override { return 1 + NumModifiers(); }
  RefTargetHandle GetReference(int i) override {
    if (i == 0) return obj_;
    return App(i - 1);
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) {
      obj_ = rtarg;
    } else if (i >= 1 && i <= NumModifiers()) {
      apps_[static_cast<size_t>(i - 1)] = rtarg;
    }
  }

  // Sub-anims: the modifiers, top first, then the object below.
  int NumSubs() override { return NumModifiers() + 1; }
  Animatable* SubAnim(int i) override {
    if (i == NumModifiers()) return obj_;
    return GetModifier(i);
  }
  WStr SubAnimName(int i, bool localized) override {
    if (i == NumModifiers()) return GetObjRef() ? GetObjRef()->GetObjectName(localized) : WStr();
    Modifier* mod = GetModifier(i);
    return mod ? mod->GetName(localized) : WStr();
  }
  int SubNumToRefNum(int subNum) override { return subNum == NumModifiers() ? 0 : -1; }

  RefTargetHandle Clone(RemapDir& remap) override {
    auto* d = new DerivedObj(ws_);
    remap.AddEntry(this, d);
    d->ReplaceReference(0, remap.CloneRef(obj_));
    for (int i = 0; i < NumModifiers(); ++i) {
      d->apps_.push_back(nullptr);
      d->ReplaceReference(1 + i, remap.CloneRef(App(i)));
    }
    BaseClone(this, d, remap);
    return d;
  }

  // The number of applications, so the slots exist before the host
  // restores them.
  IOResult Save(ISave* isave) override { return host::WriteValueChunk(isave, kCountChunk, NumModifiers()); }
  IOResult Load(ILoad* iload) override {
    IOResult res = IO_OK;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = IO_OK;
      if (iload->CurChunkID() == kCountChunk) {
        int n = 0;
        r = host::ReadValue(iload, n);
        if (r == IO_OK && (n < 0 || n > kMaxModifiers)) r = IO_ERROR;
        if (r == IO_OK) apps_.assign(static_cast<size_t>(n), nullptr);
      }
      iload->CloseChunk();
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }

 private:
  // Null for an empty slot and for a slot holding something else (a
  // damaged file's).
  ModApp* App(int index) {
    if (index < 0 || index >= NumModifiers()) return nullptr;
    return dynamic_cast<ModApp*>(apps_[static_cast<size_t>(index)]);
  }

  void InsertSlot(int at) {
    apps_.insert(apps_.begin() + at, nullptr);
    host::PutRestore(
        this, [this, at] { EraseRaw(at); }, [this, at] { InsertRaw(at); });
  }
  void EraseSlot(int at) {
    apps_.erase(apps_.begin() + at);
    host::PutRestore(
        this, [this, at] { InsertRaw(at); }, [this, at] { EraseRaw(at); });
  }
  void InsertRaw(int at) {
    if (at >= 0 && at <= NumModifiers()) apps_.insert(apps_.begin() + at, nullptr);
  }
  void EraseRaw(int at) {
    if (at >= 0 && at < NumModifiers() && !apps_[static_cast<size_t>(at)]) apps_.erase(apps_.begin() + at);
  }

  // A record that tells the dependents of the structure change on undo
  // (the opening one) or on redo (the closing one), once the records
  // between them have run.
  void PutNotice(bool onUndo) {
    auto notify = [this] { StructureChanged(); };
    auto none = [] {};
    if (onUndo) {
      host::PutRestore(this, notify, none);
    } else {
      host::PutRestore(this, none, notify);
    }
  }
  void StructureChanged() {
    if (g_stackEditDepth > 0) {
      if (std::find(g_keptNotices.begin(), g_keptNotices.end(), GetHandle()) == g_keptNotices.end())
        g_keptNotices.push_back(GetHandle());
      return;
    }
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  }

  bool ws_;
  ReferenceTarget* obj_ = nullptr;
  std::vector<ReferenceTarget*> apps_;
};

IDerivedObject* MakeDerived(bool ws, Object* pob) {
  auto* d = new DerivedObj(ws);
  if (pob) d->ReferenceObject(pob);
  return d;
}

}  // namespace

IDerivedObject* CreateDerivedObject(Object* pob) { return MakeDerived(false, pob); }

IDerivedObject* CreateWSDerivedObject(Object* pob) { return MakeDerived(true, pob); }

namespace host {

StackEditScope::StackEditScope() { ++g_stackEditDepth; }

StackEditScope::~StackEditScope() {
  if (g_stackEditDepth == 1) Flush();
  --g_stackEditDepth;
}

void StackEditScope::Flush() {
  std::vector<AnimHandle> kept;
  kept.swap(g_keptNotices);
  // The notices go out as from outside any scope, whatever a receiver does.
  struct Outside {
    int depth = g_stackEditDepth;
    Outside() { g_stackEditDepth = 0; }
    ~Outside() { g_stackEditDepth = depth; }
  } outside;
  for (AnimHandle h : kept)
    if (auto* d = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(h)))
      d->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

void RegisterDerivedObjectClasses() {
  static StdClassDesc derived(
      GEN_DERIVOB_CLASS_ID, DERIVOB_CLASS_ID, L"Derived Object", L"",
      [](BOOL) -> void* { return new DerivedObj(false); }, false);
  static StdClassDesc wsDerived(
      GEN_DERIVOB_CLASS_ID, WSM_DERIVOB_CLASS_ID, L"World Space Derived Object", L"",
      [](BOOL) -> void* { return new DerivedObj(true); }, false);
  static StdClassDesc app(
      MODAPP_CLASS_ID, MODAPP_CLASS, L"Modifier Application", L"",
      [](BOOL) -> void* { return new ModApp(false, nullptr); }, false);
  static StdClassDesc wsApp(
      WSMODAPP_CLASS_ID, WSMODAPP_CLASS, L"World Space Modifier Application", L"",
      [](BOOL) -> void* { return new ModApp(true, nullptr); }, false);
  for (ClassDesc* d : {static_cast<ClassDesc*>(&derived), static_cast<ClassDesc*>(&wsDerived),
                       static_cast<ClassDesc*>(&app), static_cast<ClassDesc*>(&wsApp)})
    RegisterHostClass(d);
}

}  // namespace host
