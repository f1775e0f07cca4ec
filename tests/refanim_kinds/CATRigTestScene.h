// A referenced CAT rig for the CAT kind tests: scripts run as a user runs
// them, a master file with a rig "Bob" (pelvis with two legs, a spine to a
// ribcage with two arms, a tail), and the reference helper "ref" on it.
#pragma once

#include <gtest/gtest.h>

#include "Directories.h"
#include "MaxScript.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "tests/model/ModelTestScene.h"

namespace cattest {

class CATRigScene : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    master_ = FilePath("rig.max");
    // The host's temporary folder of this test alone: tests run side by
    // side, and the walk-cycle preset has one fixed name there.
    savedTemp_ = host::GetDirectory(APP_TEMP_DIR);
    host::SetDirectory(APP_TEMP_DIR, FilePath("temp"));
    std::filesystem::create_directories(FilePath("temp").ToUTF8());
  }
  void TearDown() override {
    host::SetDirectory(APP_TEMP_DIR, savedTemp_);
    modeltest::SceneFixture::TearDown();
  }
  static int Count(const MCHAR* name) {
    int n = 0;
    for (INode* node : CollectDescendantNodes(GetCOREInterface()->GetRootNode()))
      n += WStr(node->GetName()) == WStr(name) ? 1 : 0;
    return n;
  }
  // The master: the rig as its author saved it.
  void SaveMaster() {
    Run(WStr(L"rig = catRig name:\"Bob\"\nsaveMaxFile \"") + master_ + L"\"\nresetMaxFile #noPrompt\n");
  }
  // A new version of the master, written beside the referenced rig: the
  // author moves the right arm and sets the colouring mode.
  void ChangeMaster() {
    Run(WStr(L"r2 = catRig name:\"Bob\"\n") +
        L"catPoseBone (catFindPart r2 \"RArm1\") [-30,0,5]\ncatSetRig r2 #colourMode 2\n"
        L"saveNodes (catRigNodes r2) \"" +
        master_ + L"\"\ndelete (catRigNodes r2)\n");
  }
  void Reference() { Run(WStr(L"ref = Vantorel.AddVantorel \"") + master_ + L"\"\n"); }

  WStr master_;
  WStr savedTemp_;
};

}  // namespace cattest
