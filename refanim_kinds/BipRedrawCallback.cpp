/*
 * Runs the one-shot redraw callbacks of a biped record: proc unregisters, runs Act only while the
 * captured controller is still the record's, then lets the record delete the callback, while Act
 * ends figure mode or sets the layer.
 */
#include "refanim_kinds/BipRedrawCallback.h"

#include "BipedControl.h"
#include "refanim_kinds/RefAnimBip.h"

void BipRedrawCallback::proc(Interface*) {
  // Unregistered before anything else, so the callback runs at one redraw at most.
  UnRegisterRedrawViewsCallback(this);
  RefAnimBip* record = record_;
  if (record->GetAnim() == controller_) Act(record);
  // Last: this deletes the callback.
  record->ForgetCallback(this);
}

void BipFigCallback::Act(RefAnimBip* record) {
  IBipMaster* bip = record->BipMaster();
  if (bip && (bip->GetActiveModes() & BMODE_FIGURE)) bip->EndModes(BMODE_FIGURE, FALSE);
}

void BipLayerCallback::Act(RefAnimBip* record) {
  if (IBipMaster* bip = record->BipMaster()) bip->SetCurrentLayer(layer_);
}
