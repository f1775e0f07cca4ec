// Derived objects and the modifier applications they hold.
//
// Stack edits change two things: the table of application slots and the
// reference in a slot. One undo record covers both: it names the derived
// object and the application by handle, so that it takes out or puts back
// that application wherever the stack stands by then (edits made outside
// the undo history may have moved it). It is bracketed by notice records,
// so that undo and redo tell the dependents of the structure change once
// the whole edit is back in place.
#include "DerivedObject.h"

#include <algorithm>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "LocalDataKinds.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "PluginLoader.h"
#include "RefGraph.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

int g_stackEditDepth = 0;
std::vector<AnimHandle> g_keptNotices;

constexpr USHORT kAppTmChunk = 0x0010;
constexpr USHORT kAppBoxChunk = 0x0011;
constexpr USHORT kAppLocalKindChunk = 0x0012;
constexpr USHORT kAppLocalDataChunk = 0x0013;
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
  // The slot takes a modifier only (a file may name anything).
  void SetReference(int i, RefTargetHandle rtarg) override {
    auto* mod = dynamic_cast<Modifier*>(rtarg);
    if (i == 0 && (!rtarg || mod)) mod_ = mod;
  }
  Modifier* GetModifier() { return mod_; }
  bool IsWorldSpace() const { return ws_; }
  ModContext* GetModContext() { return &mc_; }

  RefTargetHandle Clone(RemapDir& remap) override {
    auto* app = new ModApp(ws_, &mc_);
    app->ReplaceReference(0, remap.CloneRef(mod_));
    BaseClone(this, app, remap);
    return app;
  }

  // The context's transform and box, and local data of a saved kind (its
  // kind first, so the loader can make it before its chunks come).
  IOResult Save(ISave* isave) override {
    IOResult res = IO_OK;
    if (mc_.tm) res = host::WriteValueChunk(isave, kAppTmChunk, *mc_.tm);
    if (res == IO_OK && mc_.box) res = host::WriteValueChunk(isave, kAppBoxChunk, *mc_.box);
    int kind = mc_.localData ? mc_.localData->SaveKind() : 0;
    if (res == IO_OK && kind != 0) {
      res = host::WriteValueChunk(isave, kAppLocalKindChunk, kind);
      isave->BeginChunk(kAppLocalDataChunk);
      if (res == IO_OK) res = mc_.localData->Save(isave);
      isave->EndChunk();
    }
    return res;
  }
  IOResult Load(ILoad* iload) override {
    delete mc_.tm;
    delete mc_.box;
    delete mc_.localData;
    mc_.tm = nullptr;
    mc_.box = nullptr;
    mc_.localData = nullptr;
    IOResult res = IO_OK;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = IO_OK;
      // A chunk that comes twice: the last one counts.
      if (iload->CurChunkID() == kAppTmChunk) {
        Matrix3 m;
        r = host::ReadValue(iload, m);
        if (r == IO_OK) Keep(mc_.tm, m);
      } else if (iload->CurChunkID() == kAppBoxChunk) {
        Box3 b;
        r = host::ReadValue(iload, b);
        if (r == IO_OK) Keep(mc_.box, b);
      } else if (iload->CurChunkID() == kAppLocalKindChunk) {
        int kind = 0;
        r = host::ReadValue(iload, kind);
        if (r == IO_OK) {
          delete mc_.localData;
          mc_.localData = host::MakeLocalData(kind);
          // Data of a kind this host does not know cannot be read back.
          if (!mc_.localData) r = IO_ERROR;
        }
      } else if (iload->CurChunkID() == kAppLocalDataChunk) {
        r = mc_.localData ? mc_.localData->Load(iload) : IO_ERROR;
      }
      iload->CloseChunk();
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }

 private:
  template <class T>
  static void Keep(T*& at, const T& value) {
    if (at)
      *at = value;
    else
      at = new T(value);
  }

  bool ws_;
  Modifier* mod_ = nullptr;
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
    PutApp(app, at);
    if (theHold.Holding()) theHold.Put(new SlotRestore(this, app, at, true));
    PutNotice(false);
    StructureChanged();
  }

  void DeleteModifier(int index) override {
    ModApp* app = App(index);
    if (index < 0 || index >= NumModifiers()) return;
    PutNotice(true);
    if (app) {
      host::PinScope keep(app);
      TakeApp(app, false);
      if (theHold.Holding()) theHold.Put(new SlotRestore(this, app, index, false));
      // As ReplaceReference does with a target it lets go of: the
      // application nothing else holds is deleted (the deletion puts undo
      // records of its own, which bring it back before this record does).
      if (host::RefGraph::CanAutoDelete(app)) host::RefGraph::Delete(app);
    } else {
      EraseSlot(index);
    }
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

  Object* GetObjRef() override { return obj_; }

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
  // Slot 0 takes an object, the others an application of this stack's
  // kind (a file may name anything).
  void SetReference(int i, RefTargetHandle rtarg) override {
    if (i == 0) {
      auto* obj = dynamic_cast<Object*>(rtarg);
      if (!rtarg || obj) obj_ = obj;
    } else if (i >= 1 && i <= NumModifiers()) {
      auto* app = dynamic_cast<ModApp*>(rtarg);
      if (!rtarg || (app && app->IsWorldSpace() == ws_)) apps_[static_cast<size_t>(i - 1)] = app;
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
        r = host::ReadCount(iload, kMaxModifiers, n);
        if (r == IO_OK) apps_.assign(static_cast<size_t>(n), nullptr);
      }
      iload->CloseChunk();
      if (r != IO_OK) return r;
    }
    return res == IO_END ? IO_OK : res;
  }

 private:
  // Null for an empty slot.
  ModApp* App(int index) {
    if (index < 0 || index >= NumModifiers()) return nullptr;
    return apps_[static_cast<size_t>(index)];
  }

  int IndexOf(const ModApp* app) const {
    auto it = std::find(apps_.begin(), apps_.end(), app);
    return it == apps_.end() ? -1 : static_cast<int>(it - apps_.begin());
  }

  // Puts app in a new slot at index, clamped to the stack as it stands;
  // does nothing when app is in the stack already.
  void PutApp(ModApp* app, int index) {
    if (IndexOf(app) >= 0) return;
    const int at = std::clamp(index, 0, NumModifiers());
    apps_.insert(apps_.begin() + at, nullptr);
    host::RefGraph::SetSlot(this, 1 + at, nullptr, app, false, FALSE);
    if (!apps_[static_cast<size_t>(at)]) apps_.erase(apps_.begin() + at);
  }
  // Takes app's slot out, wherever it now is. With park, an application
  // nothing else holds is out of the scene again (kept in memory by the
  // undo record that can bring it back).
  void TakeApp(ModApp* app, bool park) {
    const int at = IndexOf(app);
    if (at < 0) return;
    host::RefGraph::SetSlot(this, 1 + at, app, nullptr, false, FALSE);
    if (apps_[static_cast<size_t>(at)]) return;
    apps_.erase(apps_.begin() + at);
    if (park && host::RefGraph::CanAutoDelete(app)) host::RefGraph::Park(app);
  }

  // Undo record of an addition (added) or a deletion of one application.
  // It keeps the derived object and the application in memory while it
  // lives, and acts only while its handles still find them.
  class SlotRestore : public RestoreObj {
   public:
    SlotRestore(DerivedObj* d, ModApp* app, int index, bool added)
        : d_(d), dHandle_(d->GetHandle()), app_(app), appHandle_(app->GetHandle()), index_(index), added_(added) {
      host::RefGraph::Pin(d_);
      host::RefGraph::Pin(app_);
    }
    ~SlotRestore() override {
      if (host::RefGraph::Lookup(appHandle_, app_)) host::RefGraph::Unpin(app_);
      if (host::RefGraph::Lookup(dHandle_, d_)) host::RefGraph::Unpin(d_);
    }
    SlotRestore(const SlotRestore&) = delete;
    SlotRestore& operator=(const SlotRestore&) = delete;
    void Restore(int /*isUndo*/) override { added_ ? Take() : Put(); }
    void Redo() override { added_ ? Put() : Take(); }
    int Size() override { return static_cast<int>(sizeof(*this)); }
    MSTR Description() override { return MSTR(L"Modifier Stack"); }

   private:
    bool Found() const {
      return host::RefGraph::Lookup(dHandle_, d_) && host::RefGraph::Lookup(appHandle_, app_);
    }
    void Take() {
      if (Found()) d_->TakeApp(app_, true);
    }
    void Put() {
      if (Found()) d_->PutApp(app_, index_);
    }

    DerivedObj* d_;
    AnimHandle dHandle_;
    ModApp* app_;
    AnimHandle appHandle_;
    int index_;
    bool added_;
  };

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
  // Inside a larger stack edit the scene hears once that the structure is
  // changing (214) and the dependents' notice waits for the edit's end;
  // otherwise the dependents hear it, then the scene (213).
  void StructureChanged() {
    if (g_stackEditDepth > 0) {
      if (std::find(g_keptNotices.begin(), g_keptNotices.end(), GetHandle()) == g_keptNotices.end()) {
        g_keptNotices.push_back(GetHandle());
        SubAnimStructureChange change{this, -1};
        BroadcastNotification(NOTIFY_SUBANIM_STRUCTURE_CHANGING, &change);
      }
      return;
    }
    host::AnnounceStructureChanged(GetHandle());
  }

  bool ws_;
  Object* obj_ = nullptr;
  std::vector<ModApp*> apps_;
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
  for (AnimHandle h : kept) AnnounceStructureChanged(h);
}

// Looked up by handle before each call: a receiver may have freed it.
void AnnounceStructureChanged(AnimHandle h) {
  if (auto* d = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(h)))
    d->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  if (auto* d = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(h))) {
    SubAnimStructureChange change{d, -1};
    BroadcastNotification(NOTIFY_SUBANIM_STRUCTURE_CHANGED, &change);
  }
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
