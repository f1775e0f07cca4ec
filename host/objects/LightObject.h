// Lights (superclass 0x30). Every light may have an exclusion list; the
// standard lights (GenLight) add the switches and types the user sets in
// their rollouts.
//
// A GenLight setter that changes a value tells the light's dependents
// REFMSG_CHANGE with part id PART_LIGHT_SETTINGS, except the switch that
// makes shadows follow the global settings, which belongs to the shadow
// generator and goes out with PART_ALL. Every change is undoable while
// theHold is holding.
#pragma once

#include "ExclList.h"
#include "Object.h"

class Texmap;

// Part id of a light's or camera's settings change.
constexpr PartID PART_LIGHT_SETTINGS = 3;

// Light types of a standard light.
constexpr int OMNI_LIGHT = 0;
constexpr int TSPOT_LIGHT = 1;
constexpr int DIR_LIGHT = 2;
constexpr int FSPOT_LIGHT = 3;
constexpr int TDIR_LIGHT = 4;

// Decay types.
constexpr int DECAY_NONE = 0;
constexpr int DECAY_INV = 1;
constexpr int DECAY_INVSQ = 2;

class HOST_API LightObject : public Object {
 public:
  SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
  int IsRenderable() override { return FALSE; }
  void InitNodeName(WStr& s) override { s = L"Light"; }
  // The light's include/exclude list, or null for a light without one.
  virtual ExclList* GetExclList() { return nullptr; }
  virtual void SetExclList(const ExclList& list) {
    if (ExclList* own = GetExclList()) *own = list;
  }
  virtual BOOL GetUseLight() { return TRUE; }
  virtual void SetUseLight(int onOff) {}
};

class HOST_API GenLight : public LightObject {
 public:
  virtual int Type() = 0;
  virtual void SetType(int type) = 0;
  virtual BOOL GetShadow() = 0;
  virtual void SetShadow(int a) = 0;
  virtual BOOL GetUseGlobal() = 0;
  virtual void SetUseGlobal(int a) = 0;
  virtual BOOL GetUseAttenNear() = 0;
  virtual void SetUseAttenNear(int s) = 0;
  virtual BOOL GetAttenNearDisplay() = 0;
  virtual void SetAttenNearDisplay(int s) = 0;
  virtual BOOL GetUseAtten() = 0;
  virtual void SetUseAtten(int s) = 0;
  virtual BOOL GetAttenDisplay() = 0;
  virtual void SetAttenDisplay(int s) = 0;
  virtual BOOL GetConeDisplay() = 0;
  virtual void SetConeDisplay(int s, int notify = TRUE) = 0;
  virtual BOOL GetOvershoot() = 0;
  virtual void SetOvershoot(int a) = 0;
  // 0 circle, 1 rectangle.
  virtual int GetSpotShape() = 0;
  virtual void SetSpotShape(int s) = 0;
  virtual BOOL GetAffectDiffuse() = 0;
  virtual void SetAffectDiffuse(BOOL onOff) = 0;
  virtual BOOL GetAffectSpecular() = 0;
  virtual void SetAffectSpecular(BOOL onOff) = 0;
  virtual BOOL GetAmbientOnly() = 0;
  virtual void SetAmbientOnly(BOOL onOff) = 0;
  virtual BOOL GetProjector() = 0;
  virtual void SetProjector(int a) = 0;
  virtual int GetDecayType() = 0;
  virtual void SetDecayType(BOOL onOff) = 0;
  // The map the light projects (its own reference), or null. A new map
  // tells the dependents REFMSG_SUBANIM_STRUCTURE_CHANGED; undoable.
  virtual Texmap* GetProjMap() = 0;
  virtual void SetProjMap(Texmap* map) = 0;
};
