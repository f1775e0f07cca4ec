// The fixture of the object and material kind tests that work as a user
// does: scripts build a master file, reference it through the engine, edit
// the referenced content, write a new version of the master, reload, and
// save and open the scene holding the reference.
#pragma once

#include <gtest/gtest.h>

#include "MaxScript.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "tests/model/ModelTestScene.h"

namespace kindstest {

class ReloadScriptScene : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    master_ = FilePath("master.max");
    scene_ = FilePath("scene.max");
  }
  // The value of an expression as "as string" gives it.
  static WStr Show(const WStr& expr) { return Run(WStr(L"(") + expr + L") as string").GetText(); }

  // Builds the master with build (a script), saves it and empties the scene.
  void MakeMaster(const WStr& build) {
    Run(build + L"\nsaveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
  }
  // Builds the next version of the master with build (a script whose nodes
  // are collected in the array `next`), writes it over the master and
  // deletes what it built.
  void RewriteMaster(const WStr& build) {
    Run(L"next = #()\n" + build + L"\nsaveNodes next \"" + master_ + L"\"\ndelete next\n");
  }
  void Reference() { Run(WStr(L"ref = Vantorel.AddVantorel \"") + master_ + L"\"\n"); }
  void Reload() { EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1); }
  // Saves the scene, resets and opens it again (the reference loads again).
  void SaveAndOpen() {
    Run(WStr(L"saveMaxFile \"") + scene_ + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene_ + L"\"\n");
  }

  WStr master_;
  WStr scene_;
};

}  // namespace kindstest
