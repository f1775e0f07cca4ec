// Modifiers: steps of a node's pipeline. An object-space modifier
// (superclass 0x810) lives in a derived object's stack; a world-space
// modifier (0x820) lives in the node's world-space derived object. A
// modifier has a name the user sees (its class name until renamed) and
// three enable states: on, on in the viewports, on in the renderer.
//
// Renaming tells the dependents REFMSG_NODE_NAMECHANGE; switching an enable
// state tells them REFMSG_CHANGE (PART_ALL). Both are undoable while
// theHold is holding.
//
// Where a modifier is applied, its ModContext carries what belongs to that
// one application: the transform from the object's space into the
// modifier's, the box the modifier was fitted to, and the modifier's local
// data. A ModContext owns all three and frees them with itself; copying a
// ModContext copies the transform and the box and clones the local data.
#pragma once

#include "Object.h"

class ModContext;

// Data a modifier keeps per application (a selection, an edit history).
// Data whose class answers a kind registered with host::RegisterLocalDataKind
// goes into scene files with the application (its own chunks) and comes back
// on open; other local data stays with the session.
class LocalModData {
 public:
  virtual ~LocalModData() = default;
  virtual LocalModData* Clone() = 0;
  virtual int SaveKind() const { return 0; }
  virtual IOResult Save(ISave* isave) { return IO_OK; }
  virtual IOResult Load(ILoad* iload) { return IO_OK; }
};

class HOST_API ModContext {
 public:
  ModContext() = default;
  // Takes ownership of the three (any may be null).
  ModContext(Matrix3* tm, Box3* box, LocalModData* localData) : tm(tm), box(box), localData(localData) {}
  ModContext(const ModContext& mc);
  ModContext& operator=(const ModContext& mc);
  ~ModContext();

  Matrix3* tm = nullptr;
  Box3* box = nullptr;
  LocalModData* localData = nullptr;
};

class HOST_API Modifier : public BaseObject {
 public:
  SClass_ID SuperClassID() override { return OSM_CLASS_ID; }

  // The name the user sees: the class name until SetName gives another.
  virtual WStr GetName(bool localized = true);
  virtual void SetName(const WStr& name);

  BOOL IsEnabled() const { return (enable_ & kOn) ? TRUE : FALSE; }
  BOOL IsEnabledInViews() const { return (enable_ & kInViews) ? TRUE : FALSE; }
  BOOL IsEnabledInRender() const { return (enable_ & kInRender) ? TRUE : FALSE; }
  void EnableMod() { SetEnableBits(enable_ | kOn); }
  void DisableMod() { SetEnableBits(enable_ & ~kOn); }
  void EnableModInViews() { SetEnableBits(enable_ | kInViews); }
  void DisableModInViews() { SetEnableBits(enable_ & ~kInViews); }
  void EnableModInRender() { SetEnableBits(enable_ | kInRender); }
  void DisableModInRender() { SetEnableBits(enable_ & ~kInRender); }

  // Applies the modifier to the object in os (one application, described
  // by mc). The stand-in's modifiers change no geometry.
  virtual void ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) {}
  virtual Interval LocalValidity(TimeValue t) { return FOREVER; }

  // The name and the enable states; a modifier class with data of its own
  // calls these from its Save and Load (they use chunks 0x4100-0x410F).
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 protected:
  // For a modifier class's Clone: the name and the enable states.
  void CopyModifierState(Modifier* to) {
    to->name_ = name_;
    to->named_ = named_;
    to->enable_ = enable_;
  }
  // Reads one chunk of the modifier's own when iload's current chunk is
  // one; answers false for any other chunk (the caller's).
  bool LoadModifierChunk(ILoad* iload, IOResult& res);

 private:
  static constexpr DWORD kOn = 1, kInViews = 2, kInRender = 4;
  void SetEnableBits(DWORD bits);
  WStr name_;
  bool named_ = false;
  DWORD enable_ = kOn | kInViews | kInRender;
};

class HOST_API WSModifier : public Modifier {
 public:
  SClass_ID SuperClassID() override { return WSM_CLASS_ID; }
};
