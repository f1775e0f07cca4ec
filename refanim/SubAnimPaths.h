// The plug-in's own numbering of the children of an animatable, in which a
// record's sub-anim path is written. It is not the host's sub-anim
// numbering: child 0 of every animatable is its custom-attribute container,
// a node has fixed children ("Vis", "Mods", "TM", "BO", "IMBM", "MBO"), the
// modifiers of a derived object are counted across nested derived objects
// from the bottom of the stack, the items of a table parameter form a level
// of their own ("TabItem") and parameter blocks follow the sub-anims. A
// record walks its path again after a reload, first by number and, where
// the number no longer leads to a child of the same name, by name.
#pragma once

#include "Animatable.h"
#include "CustAttrib.h"
#include "Hold.h"
#include "Tab.h"
#include "WStr.h"
#include "core/ClassTests.h"
#include "core/OwnerByHandle.h"

class Animatable;
class RefAnim;

// What the path numbering asks of an animatable itself, whichever child is
// asked for: a walk reads it once a level and asks every child with it.
struct PathClass {
  SClass_ID superClass = 0;
  Class_ID classId;
  // Answers the list controllers' interface.
  bool listController = false;
};
// Inline: a walk reads it at every level it passes.
inline PathClass GetPathClass(Animatable* anim) {
  PathClass cls;
  if (!anim) return cls;
  cls.superClass = anim->SuperClassID();
  cls.classId = anim->ClassID();
  cls.listController = anim->GetInterface(LIST_CONTROLLER_INTERFACE_ID) != nullptr;
  return cls;
}

// The number of path children of anim; parent is the animatable anim was
// reached from (null at the top); paramIndex is -1 except at a table level.
int GetNumPathSubs(Animatable* anim, Animatable* parent, int paramIndex);
// Path child number of anim, its path item written to name; null when there
// is none (name is then empty unless the child slot has a name).
Animatable* GetPathSub(Animatable* anim, Animatable* parent, int number, WStr& name, int paramIndex);
// The same child as GetPathSub, without building its path item.
Animatable* GetPathChild(Animatable* anim, Animatable* parent, int number, int paramIndex);
// Whether GetPathSub's path item for the child would be name, without
// building it.
bool IsPathSubName(Animatable* anim, Animatable* parent, int number, int paramIndex, const WStr& name);
// The index of the path child that matches (number, name), -1 when none;
// the child is passed out. Tries number first, then searches by name
// (lowest index wins), except at a table level.
// The same, with anim's class already read (GetPathClass(anim)).
int GetNumPathSubs(Animatable* anim, const PathClass& cls, Animatable* parent, int paramIndex);
Animatable* GetPathSub(Animatable* anim, const PathClass& cls, Animatable* parent, int number, WStr& name,
                       int paramIndex);
Animatable* GetPathChildOfClass(Animatable* anim, const PathClass& cls, Animatable* parent, int number,
                                int paramIndex);
// Child 0 of every class is its custom-attribute container, which the
// animatable holds itself: a walk meets it at every level, and it is read
// here without going through the numbering's class rules.
inline Animatable* GetPathChild(Animatable* anim, const PathClass& cls, Animatable* parent, int number,
                                int paramIndex) {
  if (number == 0 && paramIndex < 0 && anim) return anim->GetCustAttribContainer();
  return GetPathChildOfClass(anim, cls, parent, number, paramIndex);
}
bool IsPathSubName(Animatable* anim, const PathClass& cls, Animatable* parent, int number, int paramIndex,
                   const WStr& name);
// Which of the numbering's rules gives the children (past child 0) of an
// animatable of a class. Most classes follow one rule for every child: a
// walk that reads all children of a level decides it once for the level
// instead of once a child. kAsked leaves it to GetPathChildOfClass.
enum class PathRule : unsigned char { kAsked, kGeneral, kNode, kParamBlock2 };
PathRule GetPathRule(Animatable* anim, const PathClass& cls);
// The same child as GetPathChild, by the level's rule (GetPathRule(anim, cls)).
Animatable* GetPathChildByRule(Animatable* anim, const PathClass& cls, PathRule rule, Animatable* parent, int number,
                               int paramIndex);
inline Animatable* GetPathChild(Animatable* anim, const PathClass& cls, PathRule rule, Animatable* parent, int number,
                                int paramIndex) {
  if (number == 0 && paramIndex < 0 && anim) return anim->GetCustAttribContainer();
  return GetPathChildByRule(anim, cls, rule, parent, number, paramIndex);
}
int FindPathSub(Animatable** child, Animatable* anim, Animatable* parent, int number, const WStr& name, int paramIndex);
// The host's localized sub-anim name of sub-anim i.
WStr& GetSubAnimName(WStr& out, Animatable* anim, int i);
// Appends every record whose anim is anim, in the host's dependent order.
void GetRefAnimsOfAnim(Animatable* anim, Tab<RefAnim*>& out);
// At least one record has anim as its anim.
BOOL HasRefAnims(Animatable* anim);

// Undo of a change of a record's path numbers.
class PathByNumberRestore : public RestoreObj {
 public:
  PathByNumberRestore(RefAnim* record, const Tab<int>& atHold);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 40; }

 private:
  Tab<int> undoNumbers_;
  Tab<int> redoNumbers_;
  OwnerByHandle<RefAnim> record_;
};
