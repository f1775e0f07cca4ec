// The record of an XRef controller, object or material. It reads the XRef's
// seven settings (source file and item, proxy file and item, display and
// render proxy, use local) whenever it gets its animatable and compares
// them at every collect: the first difference is the user's retargeting
// and marks the record Modified, so the base override puts the user's XRef
// back after a reload. After the reload the XRef manager brings active
// XRefs up to date.
#pragma once

#include "WStr.h"
#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_XREF_CLASS_ID(0x30031, 0);

class RefAnimXRef : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_XREF_CLASS_ID; }
  // The base store; for reference 0 holding an anim, the settings are read.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Marks nothing: changes are found by comparing at collect.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return REF_STOP;
  }
  RefTargetHandle Clone(RemapDir& remap) override;
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void PostOverride() override { RefreshXRef(); }
  void PrintData() override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  // Reads the seven settings from the anim (not while Modified).
  void ReadXRefState();
  // Compares them with the anim's; the first difference marks Modified
  // with undo (not while Modified).
  void CheckXRefChanged();
  // Asks the XRef manager for an update when the anim is an active XRef.
  void RefreshXRef();

  const WStr& GetFile() const { return file_; }
  const WStr& GetItem() const { return item_; }
  const WStr& GetProxyFile() const { return proxyFile_; }
  const WStr& GetProxyItem() const { return proxyItem_; }
  int GetDisplayProxy() const { return displayProxy_; }
  int GetRenderProxy() const { return renderProxy_; }
  int GetUseLocal() const { return useLocal_; }

 private:
  WStr StateText();

  WStr file_;
  WStr item_;
  WStr proxyFile_;
  WStr proxyItem_;
  int displayProxy_ = 0;
  int renderProxy_ = 0;
  int useLocal_ = 0;
};

// Function 256 of the anim's use-local interface, as a bool; FALSE without
// the interface.
BOOL GetXRefUseLocal(Animatable* anim);

void* CreateRefAnimXRefObject(BOOL loading);
