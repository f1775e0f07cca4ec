// Script callbacks that delete or change what the broadcasting operation
// works on, at the moment it is announced: the operation goes on with what
// is still there, announces each change once, and hands the script nothing
// that is gone.
#include <gtest/gtest.h>

#include <string>

#include "HostReset.h"
#include "ScriptFixture.h"

namespace {

using scripttest::Exec;

class CallbackDeletesTheGround : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    Run(L"trail = \"\"");
  }
  static std::string Trail() { return Show(L"trail").ToUTF8(); }
};

TEST_F(CallbackDeletesTheGround, ANodeDeletedWhileItsChildIsRelinkedIsDeletedOnce) {
  // Deleting P relinks K to the root; the handler of that announcement
  // deletes P itself, which the outer deletion must not do again.
  Run(L"p = box name:\"P\"\nk = box name:\"K\" parent:p\n"
      L"callbacks.addScript #nodePostDelete \"trail += \\\"d\\\"\" id:#t\n"
      L"callbacks.addScript #nodeLinked \"if $P != undefined do delete $P\" id:#t");
  Run(L"delete $P");
  EXPECT_EQ(Trail(), "d");
  EXPECT_EQ(Show(L"objects").ToUTF8(), "#($K)");
  EXPECT_EQ(Show(L"$K.parent"), WStr(L"undefined"));
}

TEST_F(CallbackDeletesTheGround, ANewNodeDeletedAsItIsAnnouncedIsNotHandedOut) {
  Run(L"callbacks.addScript #sceneNodeAdded \"delete (callbacks.notificationParam())\" id:#t");
  // The keywords are not applied to the node that is gone.
  auto o = Exec(L"box name:\"B\" pos:[1,2,3] wirecolor:(color 255 0 0)");
  ASSERT_TRUE(o.ok) << o.error.ToUTF8();
  EXPECT_EQ(Show(L"box name:\"B\" pos:[1,2,3]"), WStr(L"undefined"));
  EXPECT_EQ(Show(L"objects.count"), WStr(L"0"));
}

TEST_F(CallbackDeletesTheGround, ANodeDeletedAsAKeywordIsAppliedGetsNoMore) {
  // isHidden is announced; the callback deletes the node before isFrozen.
  Run(L"callbacks.addScript #nodeDisplayPropertiesChanged "
      L"\"for n in (callbacks.notificationParam()) do delete n\" id:#t");
  EXPECT_EQ(Show(L"box name:\"B\" isHidden:true isFrozen:true").ToUTF8(), "<Deleted scene object>");
  EXPECT_EQ(Show(L"objects.count"), WStr(L"0"));
}

TEST_F(CallbackDeletesTheGround, ANodeDeletedBeforeAPartialSaveIsNotWritten) {
  const WStr path = WStr::FromUTF8(host::TestTempFolder() + "/partial.max");
  Run(L"a = box name:\"A\"\nb = box name:\"B\"\n"
      L"callbacks.addScript #filePreSave \"if $B != undefined do delete $B\" id:#t");
  auto o = Exec(L"saveNodes #(a, b) @\"" + path + L"\"");
  ASSERT_TRUE(o.ok) << o.error.ToUTF8();
  Run(L"callbacks.removeScripts id:#t\nresetMaxFile #noPrompt\nmergeMaxFile @\"" + path + L"\"");
  EXPECT_EQ(Show(L"objects").ToUTF8(), "#($A)");
}

TEST_F(CallbackDeletesTheGround, ACopyDeletedAfterTheCloneIsNotHandedOut) {
  Run(L"a = box name:\"A\"\n"
      L"callbacks.addScript #postNodesCloned \"for o in objects do if o.name != \\\"A\\\" do delete o\" id:#t");
  auto o = Exec(L"copy $A");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(Show(L"objects").ToUTF8(), "#($A)");
}

struct ModifierEditCase {
  const char* name;
  const wchar_t* handler;  // on the pre notice
  const wchar_t* edit;
  const wchar_t* result;      // of the edit
  const wchar_t* modifiers;   // names on $A's stack afterwards, top first, or "deleted"
};

void PrintTo(const ModifierEditCase& c, std::ostream* os) { *os << c.name; }

class CallbackDuringModifierEdit : public CallbackDeletesTheGround,
                                   public ::testing::WithParamInterface<ModifierEditCase> {};

TEST_P(CallbackDuringModifierEdit, EditsWhatIsLeftAndPairsItsNotices) {
  const ModifierEditCase& c = GetParam();
  Run(L"a = box name:\"A\"\naddModifier a (bend name:\"M1\")\naddModifier a (bend name:\"M2\")");
  Run(L"callbacks.addScript #preModifierAdded \"trail += \\\"<\\\"\" id:#n\n"
      L"callbacks.addScript #postModifierAdded \"trail += \\\">\\\"\" id:#n\n"
      L"callbacks.addScript #preModifierDeleted \"trail += \\\"<\\\"\" id:#n\n"
      L"callbacks.addScript #postModifierDeleted \"trail += \\\">\\\"\" id:#n\n"
      L"callbacks.addScript " + WStr(c.handler) + L" id:#h");
  auto o = Exec(WStr(L"r = (") + c.edit + L") as string\nr");
  ASSERT_TRUE(o.ok) << o.error.ToUTF8();
  EXPECT_EQ(Show(L"r"), WStr(c.result));
  // Every pre notice, the handler's own edits' included, has its post.
  const std::string trail = Trail();
  std::string nesting;
  for (char ch : trail) {
    if (ch == '<') nesting += ch;
    if (ch == '>') {
      ASSERT_FALSE(nesting.empty()) << trail;
      nesting.pop_back();
    }
  }
  EXPECT_TRUE(nesting.empty()) << trail;
  EXPECT_EQ(Show(L"if $A == undefined then \"deleted\" else ((for m in $A.modifiers collect m.name) as string)"), WStr(c.modifiers));
}

const ModifierEditCase kModifierEditCases[] = {
    {"AddWhileTheNodeIsDeleted", L"#preModifierAdded \"delete $A\"", L"addModifier $A (bend())", L"OK", L"deleted"},
    {"DeleteWhileTheNodeIsDeleted", L"#preModifierDeleted \"delete $A\"", L"deleteModifier $A 1", L"false",
     L"deleted"},
    // The handler deletes the same modifier first: the outer deletion finds
    // it gone and takes no other in its place.
    {"DeleteWhileTheModifierIsDeleted",
     L"#preModifierDeleted \"callbacks.removeScripts id:#h; deleteModifier $A 1\"", L"deleteModifier $A 1", L"false",
     L"#(\"M1\")"},
    // The handler adds a modifier on top: the outer deletion follows its
    // modifier to its new place.
    {"DeleteWhileAModifierIsAddedAbove",
     L"#preModifierDeleted \"callbacks.removeScripts id:#h; addModifier $A (bend name:\\\"M3\\\")\"",
     L"deleteModifier $A 1", L"true", L"#(\"M3\", \"M1\")"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CallbackDuringModifierEdit, ::testing::ValuesIn(kModifierEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
