// A render announces its start and its end around reading the scene, and
// sees the nodes a renderer would draw.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "CreateInstance.h"
#include "HostFixture.h"
#include "INode.h"
#include "Interface.h"
#include "Notify.h"
#include "SceneRender.h"
#include "StdObjects.h"
#include "SuperClassIds.h"

namespace {

std::vector<int> heard;
void Hear(void*, NotifyInfo* info) { heard.push_back(info->intcode); }
void Refuse(void*, NotifyInfo*) { throw std::runtime_error("no renderer"); }

class SceneRenderTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // heard is shared by every test in this file, so it is emptied before the two handlers are
    // registered; otherwise codes from an earlier test would remain.
    heard.clear();
    RegisterNotification(&Hear, nullptr, NOTIFY_PRE_RENDER);
    RegisterNotification(&Hear, nullptr, NOTIFY_POST_RENDER);
  }
  // Creates a scene node that holds a new box geometry object under the given name, and returns
  // that node.
  static INode* Box(const MCHAR* name) {
    return GetCOREInterface()->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)),
                                                name);
  }
};

TEST_F(SceneRenderTest, RenderSeesRenderableVisibleNodesBetweenItsNotifications) {
  INode* shown = Box(L"Shown");
  shown->AttachChild(Box(L"Child"));
  // The next three boxes each fall outside the render: one is hidden, one is switched off as
  // non-renderable, and one sits under an xref file's tree instead of the scene root.
  Box(L"Hidden")->Hide(TRUE);
  Box(L"Unrenderable")->SetRenderSwitch(NODE_RND_RENDERABLE, FALSE);
  INode* root = GetCOREInterface()->GetRootNode();
  INode* xrefRoot = root->GetXRefTree(root->AddNewXRefFile(L"other.max"));
  xrefRoot->AttachChild(Box(L"Elsewhere"));

  const std::vector<WStr> seen = host::RenderScene();

  // Only Shown and its attached Child are expected, in that order.
  EXPECT_EQ(seen, (std::vector<WStr>{WStr(L"Shown"), WStr(L"Child")}));
  EXPECT_EQ(heard, (std::vector<int>{NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER}));
  EXPECT_EQ(host::LastRenderedNodeNames(), seen);
}

TEST_F(SceneRenderTest, EndOfARenderIsAnnouncedWhenItFails) {
  // Refuse throws during the pre-render broadcast, yet the expected codes show the post-render
  // notice is still sent.
  RegisterNotification(&Refuse, nullptr, NOTIFY_PRE_RENDER);
  EXPECT_THROW(host::RenderScene(), std::runtime_error);
  EXPECT_EQ(heard, (std::vector<int>{NOTIFY_PRE_RENDER, NOTIFY_POST_RENDER}));
}

}  // namespace
