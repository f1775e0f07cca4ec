// One-shot redraw-views callbacks of a biped record: at the next viewport
// redraw, one takes the biped out of figure mode again (the user may have
// switched it back on during the redraw), the other sets the biped's
// current layer after a reload. Each unregisters itself at its first run
// and acts only while its controller is still the record's controller; the
// record owns pending callbacks and deletes them after they ran or when it
// goes itself.
#pragma once

#include "RedrawViewsCallback.h"
#include "ReferenceTarget.h"

class RefAnimBip;

class BipRedrawCallback : public RedrawViewsCallback {
 public:
  BipRedrawCallback(RefAnimBip* record, ReferenceTarget* controller) : record_(record), controller_(controller) {}
  void proc(Interface* ip) override;

 protected:
  // Runs with the controller known to be the record's.
  virtual void Act(RefAnimBip* record) = 0;

 private:
  RefAnimBip* record_;
  ReferenceTarget* controller_;
};

class BipFigCallback : public BipRedrawCallback {
 public:
  using BipRedrawCallback::BipRedrawCallback;

 protected:
  void Act(RefAnimBip* record) override;
};

class BipLayerCallback : public BipRedrawCallback {
 public:
  BipLayerCallback(RefAnimBip* record, ReferenceTarget* controller, int layer)
      : BipRedrawCallback(record, controller), layer_(layer) {}

 protected:
  void Act(RefAnimBip* record) override;

 private:
  int layer_;
};
