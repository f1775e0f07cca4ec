// The scene that a refused scene file must leave alone: a node on a layer of
// its own with a material of its own. Opening and merging a bad file must
// both fail with a clear text and change nothing of it, not even leave
// staged objects behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Animatable.h"
#include "Interface.h"
#include "MAXException.h"
#include "Mtl.h"
#include "SceneDump.h"
#include "SceneFile.h"

namespace filetest {

class KeptScene {
 public:
  // Puts the survivor on its layer with its material and remembers the
  // scene as it then is.
  void Keep(INode* survivor) {
    GetCOREInterface()->GetLayerManager()->CreateLayer(L"Kept")->AddToLayer(survivor);
    survivor->SetMtl(NewDefaultStdMat(L"KeptMtl"));
    dump = host::DumpScene();
    animatables = Animatable::NumAnimatables();
  }

  // Tries to open and to merge a path; both must be refused with a text
  // holding the path and `error`, and leave the scene as it was.
  void ExpectRefused(const WStr& path, const std::string& error, const std::string& label) const {
    for (bool merge : {false, true}) {
      try {
        if (merge)
          host::MergeScene(path);
        else
          host::OpenScene(path);
        ADD_FAILURE() << label << ": accepted";
      } catch (const MAXException& e) {
        std::string text = e.GetMessage().ToUTF8();
        EXPECT_NE(text.find(path.ToUTF8()), std::string::npos) << label << ": " << text;
        EXPECT_NE(text.find(error), std::string::npos) << label << ": " << text;
      }
    }
    EXPECT_EQ(host::DumpScene().ToUTF8(), dump.ToUTF8()) << label;
    EXPECT_EQ(Animatable::NumAnimatables(), animatables) << label << ": staged objects left behind";
  }

 private:
  WStr dump;
  int animatables = 0;
};

}  // namespace filetest
