// The host abandons a node deletion it has announced when a handler of the
// announcement throws (another plug-in refusing to let the node go, or this
// one keeping a helper whose content the host would not delete). While the
// user deletes a referenced node, the user's callback on that deletion's
// announcement deletes another reference's helper node, whose removal the
// host abandons that way (an unload of it asked for then is refused): the
// user's deletion goes on, is recorded as the user's, and the next reload
// does not bring the node back.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "MAXException.h"
#include "Notify.h"
#include "NotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

// Another plug-in's handler that refuses to let the node "Lamp" go for as
// long as the guard lives.
class LampRefused {
 public:
  LampRefused() { RegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE); }
  ~LampRefused() { UnRegisterNotification(&Refuse, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE); }
  LampRefused(const LampRefused&) = delete;
  LampRefused& operator=(const LampRefused&) = delete;

 private:
  static void Refuse(void*, NotifyInfo* info) {
    auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
    if (node && WStr(node->GetName()) == WStr(L"Lamp")) throw MAXException(L"cannot delete Lamp", 0);
  }
};

struct AbandonedCase {
  const char* name;
  // What the user's callback runs while the user's deletion of Crate is
  // announced.
  const MCHAR* body;
};

void PrintTo(const AbandonedCase& c, std::ostream* os) { *os << c.name; }

class AbandonedDeletionTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<AbandonedCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr crates = SaveScene("crates.max", L"box name:\"Crate\"\nbox name:\"Lid\"");
    const WStr lamps = SaveScene("lamps.max", L"omniLight name:\"Lamp\"");
    Run(L"crates = Vantorel.AddVantorel " + Quoted(crates) + L"\nlamps = Vantorel.AddVantorel " + Quoted(lamps) +
        L"\n");
  }
};

TEST_P(AbandonedDeletionTest, TheUsersDeletionIsRecordedAfterAnAbandonedOneInsideIt) {
  {
    const LampRefused refusing;
    Run(L"callbacks.addScript #nodePreDelete \"callbacks.removeScripts id:#lampsGo; " + WStr(GetParam().body) +
        L"\" id:#lampsGo");
    Run(L"delete $Crate");
    Run(L"callbacks.removeScripts id:#lampsGo");
    // The host kept the lamp, and the lamps reference with it.
    EXPECT_EQ(Count(L"Lamp"), 1);
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
    EXPECT_EQ(Count(L"Crate"), 0);
  }
  Run(L"crates.Reload()");
  EXPECT_EQ(Count(L"Crate"), 0) << "the user's deletion was not recorded";
  EXPECT_EQ(Count(L"Lid"), 1);

  // A later deletion is recorded as well.
  Run(L"delete $Lid\ncrates.Reload()");
  EXPECT_EQ(Count(L"Lid"), 0);
}

const AbandonedCase kAbandonedCases[] = {
    // An unload asked for while a referenced node is being deleted is
    // refused before it deletes anything.
    {"UnloadRefused", L"lamps.Unload()"},
    // So is the helper node's deletion, which the plug-in refuses then.
    {"HelperDeletionRefused", L"delete $lamps"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AbandonedDeletionTest, ::testing::ValuesIn(kAbandonedCases), testsupport::CaseNames());

}  // namespace
