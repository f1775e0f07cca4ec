// Rendering a scene whose references use a lighter proxy in the viewports:
// the render sees the main file's content, the viewports the proxy again.
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneDump.h"
#include "SceneRender.h"
#include "core/VantorelNotifyCodes.h"
#include "engine/RenderProxySwap.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// Counts load-begin broadcasts. SetUp zeroes it after its own saves and resets, so a test counts
// only the loads its own script and render start.
int loadsBegun = 0;
void CountLoad(void*, NotifyInfo*) { ++loadsBegun; }

class RenderProxySwapTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    main_ = FilePath("main.max");
    proxy_ = FilePath("proxy.max");
    // Writes two files: main holds a box named Detail, proxy a box named Block. Each reset empties
    // the scene, so the test begins with neither box.
    Run(L"d = box name:\"Detail\"\nsaveMaxFile " + Quoted(main_) + L"\nresetMaxFile #noPrompt\n" +
        L"b = box name:\"Block\"\nsaveMaxFile " + Quoted(proxy_) + L"\nresetMaxFile #noPrompt\n");
    loadsBegun = 0;
    // TearDown unregisters the same function with the same null parameter, so no count leaks into
    // later tests.
    RegisterNotification(&CountLoad, nullptr, NOTIFY_VT_LOAD_BEGIN);
  }
  void TearDown() override {
    UnRegisterNotification(&CountLoad, nullptr, NOTIFY_VT_LOAD_BEGIN);
    enginetest::SceneScriptFixture::TearDown();
  }
  static bool Saw(const std::vector<WStr>& names, const MCHAR* name) {
    return std::find(names.begin(), names.end(), WStr(name)) != names.end();
  }
  WStr main_;
  WStr proxy_;
};

TEST_F(RenderProxySwapTest, RenderSeesTheMainFileAndTheViewportsTheProxyAgain) {
  Run(L"ref = Vantorel.AddVantorel " + Quoted(main_) + L" proxyFileName:" + Quoted(proxy_) +
      L" proxyViewport:true proxyRender:false\n$Block.name = \"MyBlock\"\n");
  // With proxyViewport true and proxyRender false, the viewports hold the proxy's Block, renamed
  // MyBlock by the script, and nothing from main.
  ASSERT_EQ(Count(L"MyBlock"), 1);
  ASSERT_EQ(Count(L"Detail"), 0);

  // The render swaps the reference to its main file and back, so it should see Detail and not the
  // proxy's box under either name.
  const std::vector<WStr> seen = host::RenderScene();

  EXPECT_TRUE(Saw(seen, L"Detail"));
  EXPECT_FALSE(Saw(seen, L"MyBlock"));
  EXPECT_FALSE(Saw(seen, L"Block"));
  // After the render the viewports show the proxy with the user's rename.
  EXPECT_EQ(Count(L"MyBlock"), 1);
  EXPECT_EQ(Count(L"Detail"), 0);
  // Both flags false means the swap ended cleanly rather than leaving the scene in render mode or
  // an operation.
  EXPECT_FALSE(IsRenderMode());
  EXPECT_FALSE(IsInOperation());
}

TEST_F(RenderProxySwapTest, EqualChoicesReloadNothingAroundARender) {
  Run(L"ref = Vantorel.AddVantorel " + Quoted(main_) + L" proxyFileName:" + Quoted(proxy_) +
      L" proxyViewport:true proxyRender:true\n");
  // Taken after AddVantorel's own load, so any difference comes only from the render.
  const int before = loadsBegun;
  const std::vector<WStr> seen = host::RenderScene();
  EXPECT_EQ(loadsBegun, before);
  EXPECT_TRUE(Saw(seen, L"Block"));
}

// A reference whose file holds a reference that swaps its proxy swaps too,
// although its own two choices are equal.
TEST_F(RenderProxySwapTest, ReferenceHoldingAReferenceThatSwapsIsReloadedAroundARender) {
  const WStr outer = FilePath("outer.max");
  Run(L"inner = Vantorel.AddVantorel " + Quoted(main_) + L" proxyFileName:" + Quoted(proxy_) +
      L" proxyViewport:true proxyRender:false\nsaveMaxFile " + Quoted(outer) + L"\nresetMaxFile #noPrompt\n");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(outer) + L"\n");
  VantorelHelper* helper = HelperOf(L"outer");
  ASSERT_NE(helper, nullptr);
  ASSERT_EQ(Count(L"Block"), 1) << host::DumpScene().ToUTF8();
  // The outer reference has no proxy of its own, yet it still needs a swap because its inner
  // reference switches files.
  EXPECT_TRUE(NeedsProxySwap(helper));

  const std::vector<WStr> seen = host::RenderScene();

  EXPECT_TRUE(Saw(seen, L"Detail"));
  EXPECT_FALSE(Saw(seen, L"Block"));
  EXPECT_EQ(Count(L"Block"), 1);
  EXPECT_EQ(Count(L"Detail"), 0);
}

}  // namespace
