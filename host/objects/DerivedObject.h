// Derived objects (superclass 2): an object with a stack of modifiers on
// top of it. Modifier 0 is the top of the stack (applied last); the object
// below (GetObjRef) may itself be a derived object, so stacks nest. An
// object-space derived object (class DERIVOB_CLASS_ID) holds object-space
// modifiers; a node's world-space derived object (WSM_DERIVOB_CLASS_ID)
// holds world-space modifiers on top of the node's object.
//
// A derived object does not reference its modifiers directly: each
// application of a modifier is a small object of superclass
// MODAPP_CLASS_ID (object space) or WSMODAPP_CLASS_ID (world space) that
// references the modifier and owns the application's ModContext; the
// derived object references its applications. So a modifier's dependents
// are its applications, and their dependents the derived objects.
//
// AddModifier copies the ModContext it is given (the caller keeps and
// frees what it passed; null gives a context with an identity transform
// and an empty box). Adding and deleting modifiers and re-pointing the
// object below are undoable while theHold is holding; each stack change
// tells the dependents REFMSG_SUBANIM_STRUCTURE_CHANGED.
//
// References: 0 the object below, 1 + i the application of modifier i.
// Sub-anims: the modifiers, top first, then the object below.
#pragma once

#include "Modifier.h"

constexpr SClass_ID MODAPP_CLASS_ID = 0x000C;
constexpr SClass_ID WSMODAPP_CLASS_ID = 0x000D;

constexpr Class_ID DERIVOB_CLASS_ID(0x3, 0);
constexpr Class_ID WSM_DERIVOB_CLASS_ID(0x4, 0);
constexpr Class_ID MODAPP_CLASS(0xC, 0);
constexpr Class_ID WSMODAPP_CLASS(0xD, 0);

// GetInterface(I_DERIVEDOBJECT) answers the IDerivedObject of a derived
// object, null for any other object.
constexpr ULONG I_DERIVEDOBJECT = 0x1090;

class HOST_API IDerivedObject : public Object {
 public:
  SClass_ID SuperClassID() override { return GEN_DERIVOB_CLASS_ID; }

  // Inserts mod at place before (0 = top, NumModifiers() or more = bottom,
  // a negative place counts as 0): the modifier that was at that place and
  // those below it move down one.
  virtual void AddModifier(Modifier* mod, ModContext* mc = nullptr, int before = 0) = 0;
  // Removes modifier index (nothing when index is outside the stack).
  virtual void DeleteModifier(int index = 0) = 0;
  virtual int NumModifiers() = 0;
  // Null outside the stack.
  virtual Modifier* GetModifier(int index) = 0;
  // Puts mod in place of modifier index, keeping the application's context.
  virtual void SetModifier(int index, Modifier* mod) = 0;
  virtual ModContext* GetModContext(int index) = 0;
  // The index of mod in this stack, or -1.
  virtual int GetModifierIndex(Modifier* mod) = 0;
  // The object below the stack.
  virtual Object* GetObjRef() = 0;
  // Makes pob the object below the stack.
  virtual RefResult ReferenceObject(Object* pob) = 0;
  // The pipeline at modifier index (0: the whole stack).
  virtual ObjectState Eval(TimeValue t, int modIndex) = 0;
  ObjectState Eval(TimeValue t) override { return Eval(t, 0); }
};

namespace host {

// A user's edit of a node's stack, as the modify panel makes it: the stack
// changes, the node announces its new pipeline, and only then do the
// changed derived objects tell their dependents of the structure change.
// While a scope lives, derived objects keep their structure notices; the
// outermost scope's end sends each once, in the order they came. The scene
// hears 214 when a derived object's first notice is kept, 213 after each
// notice goes out.
class HOST_API StackEditScope {
 public:
  StackEditScope();
  ~StackEditScope();
  StackEditScope(const StackEditScope&) = delete;
  StackEditScope& operator=(const StackEditScope&) = delete;
  // Sends the kept notices now (the scope stays open).
  static void Flush();
};

// A derived object's structure notice: its dependents hear
// REFMSG_SUBANIM_STRUCTURE_CHANGED, then the scene hears notification 213.
void AnnounceStructureChanged(AnimHandle h);

}  // namespace host

// A new object-space derived object on pob (which may be null).
HOST_API IDerivedObject* CreateDerivedObject(Object* pob = nullptr);
// A new world-space derived object on pob (which may be null).
HOST_API IDerivedObject* CreateWSDerivedObject(Object* pob = nullptr);
