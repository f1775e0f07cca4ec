// Walks over every animatable the host holds, keeping those of one
// superclass or one class, in the host's walk order.
#pragma once

#include "Animatable.h"
#include "Tab.h"

class SuperClassAnimList : public EnumAnimList {
 public:
  explicit SuperClassAnimList(SClass_ID sc) : superClassID(sc) {}
  bool proc(Animatable* anim) override;

  SClass_ID superClassID;
  Tab<Animatable*> found;
};

class ClassAnimList : public EnumAnimList {
 public:
  ClassAnimList(SClass_ID sc, Class_ID cid) : superClassID(sc), classID(cid) {}
  bool proc(Animatable* anim) override;

  SClass_ID superClassID;
  Class_ID classID;
  Tab<Animatable*> found;
};

Tab<Animatable*> CollectAnimsBySuperClass(SClass_ID sc);
Tab<Animatable*> CollectAnimsByClass(SClass_ID sc, Class_ID cid);
