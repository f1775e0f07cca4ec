// A user's callback on the announcement of a referenced node's deletion
// asks for a reference operation. The node's record learns of the deletion
// only after the announcement's handlers: a reload or an unload run from
// one of them would replace or remove the node under the host's deletion,
// and the user's deletion would be lost (the node back at once, or at the
// next reload). The request is refused; the deletion goes on and is the
// user's. While the user's own node is deleted nothing is refused.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct GuardCase {
  const char* name;
  const MCHAR* request;  // what the callback asks for; `r` is the reference's helper node
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class ReferencedNodeDeletionGuardTest : public enginetest::SceneScriptFixture,
                                        public ::testing::WithParamInterface<GuardCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master = SaveScene("master.max", L"p = box name:\"Crate\"\nbox name:\"Lid\" parent:p");
    Run(L"r = Vantorel.AddVantorel " + Quoted(master) + L"\nbox name:\"Mine\"\nanswered = undefined\n");
  }
  // Deletes the node while the callback asks for the request once.
  static void DeleteWithRequest(const MCHAR* node, const MCHAR* request) {
    Run(WStr(L"fn askOnce = (callbacks.removeScripts id:#ask; answered = ") + request +
        L")\ncallbacks.addScript #nodePreDelete askOnce id:#ask\nundo on (delete $" + node +
        L")\ncallbacks.removeScripts id:#ask");
  }
};

TEST_P(ReferencedNodeDeletionGuardTest, RequestIsRefusedAndTheDeletionStaysTheUsers) {
  DeleteWithRequest(L"Crate", GetParam().request);
  EXPECT_EQ(Run(L"answered == undefined").i, TRUE) << "the request ran";
  EXPECT_EQ(Count(L"Crate"), 0);
  EXPECT_EQ(Count(L"Lid"), 1);
  Run(L"r.baseObject.VantorelHelper.Reload()");
  EXPECT_EQ(Count(L"Crate"), 0) << "the user's deletion was lost";
  EXPECT_EQ(Count(L"Lid"), 1);
}

const GuardCase kGuardCases[] = {
    {"Reload", L"r.baseObject.VantorelHelper.Reload()"},
    {"Unload", L"r.baseObject.VantorelHelper.Unload()"},
    {"ReloadVantorel", L"Vantorel.ReloadVantorel #(1)"},
};

INSTANTIATE_TEST_SUITE_P(Requests, ReferencedNodeDeletionGuardTest, ::testing::ValuesIn(kGuardCases),
                         testsupport::CaseNames());

TEST_F(ReferencedNodeDeletionGuardTest, DeletingTheUsersOwnNodeRefusesNothing) {
  DeleteWithRequest(L"Mine", L"r.baseObject.VantorelHelper.Reload()");
  EXPECT_EQ(Run(L"answered").i, 1);
  EXPECT_EQ(Count(L"Mine"), 0);
  EXPECT_EQ(Count(L"Crate"), 1);
}

}  // namespace
