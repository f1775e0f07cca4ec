// The root of every host object. An animatable has a class identity, a tree
// of sub-anims (what the track view shows), parameter blocks, interfaces,
// a flag word free for its users, a property list, an optional
// custom-attribute container and a handle that stays unique for the
// process (handles are never reused, so a stale handle finds nothing).
#pragma once

#include "AnimProperty.h"
#include "HostTypes.h"
#include "SuperClassIds.h"
#include "WStr.h"

class FPInterface;
class IParamBlock2;
class ICustAttribContainer;
class AssetEnumCallback;

using AnimHandle = ULONG_PTR;

namespace host {
struct RefGraph;
}  // namespace host
using BlockID = short;

// The animatable flag word belongs to the animatable's users; the host keeps
// its own bookkeeping elsewhere. The one bit the host reads:
// while set, the reference system never deletes the target automatically.
constexpr DWORD A_LOCK_TARGET = 0x8000000;

// Old-style interface ids answered by GetInterface(ULONG).
constexpr ULONG I_CONTROL = 0x1010;

// A walker over all animatables (Animatable::EnumerateAllAnimatables).
class HOST_API EnumAnimList {
 public:
  virtual ~EnumAnimList() = default;
  // Answer false to stop the walk.
  virtual bool proc(class Animatable* theAnim) = 0;
};

class HOST_API Animatable {
 public:
  Animatable();
  virtual ~Animatable();
  Animatable(const Animatable&) = delete;
  Animatable& operator=(const Animatable&) = delete;

  // Identity.
  virtual Class_ID ClassID() { return Class_ID(0, 0); }
  virtual SClass_ID SuperClassID() = 0;
  virtual void GetClassName(WStr& s, bool localized = true) const { s = WStr(); }
  // Frees the object (the host calls it; plug-ins delete through their
  // virtual destructor).
  virtual void DeleteThis() { delete this; }

  // Sub-anims: the animatable's children in the track view.
  virtual int NumSubs() { return 0; }
  virtual Animatable* SubAnim(int i) { return nullptr; }
  virtual WStr SubAnimName(int i, bool localized = true) { return WStr(); }
  // The reference index that holds sub-anim subNum, or -1.
  virtual int SubNumToRefNum(int subNum) { return -1; }
  virtual BOOL CanAssignController(int subAnim) { return FALSE; }
  virtual BOOL AssignController(Animatable* control, int subAnim) { return FALSE; }
  virtual BOOL CanDeleteSubAnim(int i) { return FALSE; }
  virtual void DeleteSubAnim(int i) {}

  // Parameter blocks the animatable owns.
  virtual int NumParamBlocks() { return 0; }
  virtual IParamBlock2* GetParamBlock(int i) { return nullptr; }
  virtual IParamBlock2* GetParamBlockByID(BlockID id) { return nullptr; }

  // Interfaces: old-style by number, function-published by Interface_ID.
  virtual void* GetInterface(ULONG id) { return nullptr; }
  virtual FPInterface* GetInterface(Interface_ID id) { return nullptr; }

  // Whether the animatable can be copied (TRUE unless a class says not).
  virtual BOOL CanCopyAnim() { return TRUE; }
  // Keys of the animatable's own tracks (not of its sub-anims); the host's
  // ordinary controllers hold one value for all time and have none.
  virtual int NumKeys() { return 0; }

  // The reference-maker and reference-target queries.
  virtual BOOL IsRefMaker() { return FALSE; }
  virtual BOOL IsRefTarget() { return FALSE; }

  // The files the animatable uses, told to the asset enumeration
  // (AssetEnum.h); by default none.
  virtual void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) {}

  // Flag word.
  void SetAFlag(DWORD mask) { aflag_ |= mask; }
  void ClearAFlag(DWORD mask) { aflag_ &= ~mask; }
  BOOL TestAFlag(DWORD mask) const { return (aflag_ & mask) ? TRUE : FALSE; }
  DWORD GetAFlag() const { return aflag_; }

  // Property list (see AnimProperty.h).
  AnimPropertyList aprops;
  // SetProperty stores data (an AnimProperty) under id: an entry with that
  // id is replaced (and deleted unless DontDelete), otherwise data is
  // appended. GetProperty answers the first entry with that id or null.
  virtual int SetProperty(ULONG id, void* data);
  virtual void* GetProperty(ULONG id);

  // Custom attributes. The container is created on demand, belongs to this
  // animatable and is deleted with it.
  ICustAttribContainer* GetCustAttribContainer() { return custAttribs_; }
  void AllocCustAttribContainer();
  void DeleteCustAttribContainer();

  // Handles.
  AnimHandle GetHandle() const { return handle_; }
  static AnimHandle GetHandleByAnim(Animatable* anim);
  // Null for an unknown handle and for an object already deleted (one an
  // undo entry still keeps alive included).
  static Animatable* GetAnimByHandle(AnimHandle handle);
  // Offers every live animatable to the walker in creation order; objects
  // created during the walk are not offered, objects deleted during it are
  // skipped. Answers false when the walker stopped it.
  static bool EnumerateAllAnimatables(EnumAnimList& enumProcObject);
  static int NumAnimatables();

 private:
  friend struct host::RefGraph;
  DWORD aflag_ = 0;
  // Reference-system bookkeeping: how many undo records and deliveries
  // still need the object in memory, and where it is in its life.
  int pins_ = 0;
  AnimHandle handle_ = 0;
  ICustAttribContainer* custAttribs_ = nullptr;
  // The two bytes come last: a derived class's first small field takes the
  // padding after them, so every object is a word smaller.
  unsigned char life_ = 0;
  bool freeQueued_ = false;
};
