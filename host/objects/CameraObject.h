// Cameras (superclass 0x20). A standard camera (GenCamera) has a type
// (free or targeted) and the display and projection switches of its
// rollout. A setter that changes a value tells the camera's dependents
// REFMSG_CHANGE with part id PART_LIGHT_SETTINGS (the environment-range
// switch only when its notify argument is set); every change is undoable
// while theHold is holding.
#pragma once

#include "LightObject.h"

// Camera types.
constexpr int FREE_CAMERA = 0;
constexpr int TARGETED_CAMERA = 1;

class HOST_API CameraObject : public Object {
 public:
  SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
  int IsRenderable() override { return FALSE; }
  void InitNodeName(WStr& s) override { s = L"Camera"; }
  virtual BOOL IsOrtho() { return FALSE; }
  virtual void SetOrtho(BOOL b) {}
  virtual float GetFOV(TimeValue t) { return 0.785398f; }
};

class HOST_API GenCamera : public CameraObject {
 public:
  virtual int Type() = 0;
  virtual void SetType(int type) = 0;
  virtual BOOL GetConeState() = 0;
  virtual void SetConeState(int s) = 0;
  virtual BOOL GetHorzLineState() = 0;
  virtual void SetHorzLineState(int s) = 0;
  virtual BOOL GetEnvDisplay() = 0;
  virtual void SetEnvDisplay(BOOL b, int notify = TRUE) = 0;
  virtual BOOL GetManualClip() = 0;
  virtual void SetManualClip(int onOff) = 0;
};
