// XRef objects made by scripts: a node whose object names another file's
// node, its settings read and changed (announced, undoable) and kept by
// scene files.
#include <gtest/gtest.h>

#include <string>

#include "../objects/MessageListener.h"
#include "HostReset.h"
#include "Interface.h"
#include "RefMessages.h"
#include "ScriptFixture.h"
#include "XRefObject.h"

namespace {

using objtest::MessageListener;
using scripttest::Exec;

// Adds path and lookup helpers to ScriptFixture for the XRef tests.
class XRefObjectScript : public ScriptFixture {
 protected:
  // Builds a file path under the test temp folder, as a wide string ready to be pasted into script
  // text.
  static WStr FilePath(const char* name) { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
  // Null when no node has the name or when its object is not an XRefObject.
  static XRefObject* XRefOf(const MCHAR* name) {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    return node ? dynamic_cast<XRefObject*>(node->GetObjectRef()) : nullptr;
  }
};

TEST_F(XRefObjectScript, NewXRefObjectNamesTheFilesNode) {
  Run(L"x = xrefs.addNewXRefObject \"/scenes/props.max\" \"Chair\" name:\"Seat\"");
  XRefObject* x = XRefOf(L"Seat");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->GetSrcFileName(), WStr(L"/scenes/props.max"));
  EXPECT_EQ(x->GetSrcItemName(), WStr(L"Chair"));
  EXPECT_EQ(Show(L"x.fileName"), WStr(L"/scenes/props.max"));
  EXPECT_EQ(Show(L"x.objectName"), WStr(L"Chair"));
  EXPECT_EQ(Show(L"x.displayProxy"), WStr(L"false"));
  // Without a name the node gets one made from the object's.
  Run(L"xrefs.addNewXRefObject \"/scenes/props.max\" \"Table\"");
  EXPECT_NE(XRefOf(L"XRef"), nullptr);
}

// Every setting, set from a script, through the object's setter.
struct SettingCase {
  const char* label;
  const wchar_t* property;
  const wchar_t* value;
};

// Each value must differ from what a freshly made object reads, or the before/after inequality
// check fails.
const SettingCase kSettings[] = {
    {"File", L"fileName", L"\"/scenes/other.max\""},
    {"Item", L"objectName", L"\"Stool\""},
    {"ProxyFile", L"proxyFileName", L"\"/scenes/proxy.max\""},
    {"ProxyItem", L"proxyObjectName", L"\"Box\""},
    {"DisplayProxy", L"displayProxy", L"true"},
    {"RenderProxy", L"renderProxy", L"true"},
    {"UseLocal", L"useLocal", L"true"},
};

class XRefSettingTest : public XRefObjectScript, public ::testing::WithParamInterface<SettingCase> {};

// The setting must change once, with exactly one change message, then go back to its old value
// after the first action and return to the new one after the second, and keep the new value
// through save, reset and load.
TEST_P(XRefSettingTest, SetIsAnnouncedUndoableAndSaved) {
  const SettingCase& c = GetParam();
  Run(L"x = xrefs.addNewXRefObject \"/scenes/props.max\" \"Chair\" name:\"Seat\"");
  const WStr before = Show(WStr(L"x.") + c.property);
  MessageListener listener;
  listener.Watch(XRefOf(L"Seat"));
  Run(WStr(L"undo on ($Seat.") + c.property + L" = " + c.value + L")");
  EXPECT_EQ(listener.Count(REFMSG_CHANGE), 1);
  // The listener lets go of the object before the actions run, so their messages are not counted.
  listener.DeleteAllRefsFromMe();
  const WStr after = Show(WStr(L"x.") + c.property);
  EXPECT_NE(after, before);
  Run(L"actionMan.executeAction 0 \"40015\"");
  EXPECT_EQ(Show(WStr(L"x.") + c.property), before);
  Run(L"actionMan.executeAction 0 \"40016\"");
  EXPECT_EQ(Show(WStr(L"x.") + c.property), after);

  const WStr path = FilePath("xref.max");
  // Verbatim @ strings keep any backslashes in the path literal; after the reload the node is
  // found again by name through $Seat.
  Run(L"saveMaxFile @\"" + path + L"\"\nresetMaxFile #noPrompt\nloadMaxFile @\"" + path + L"\"");
  EXPECT_EQ(Show(WStr(L"$Seat.") + c.property), after);
}

INSTANTIATE_TEST_SUITE_P(Settings, XRefSettingTest, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.label); });

struct BadCase {
  const char* label;
  const wchar_t* text;
};

// Each text must fail; the last two act on the Seat node made before the case runs.
const BadCase kBad[] = {
    {"EmptyFile", L"xrefs.addNewXRefObject \"\" \"Chair\""},
    {"EmptyItem", L"xrefs.addNewXRefObject \"/scenes/props.max\" \"\""},
    {"UnknownKeyword", L"xrefs.addNewXRefObject \"/scenes/props.max\" \"Chair\" pos:[1,2,3]"},
    {"NameNotAText", L"xrefs.addNewXRefObject \"/scenes/props.max\" \"Chair\" name:3"},
    {"FileNotAText", L"$Seat.fileName = 3"},
    {"SwitchNotABoolean", L"$Seat.displayProxy = 1"},
};

class BadXRefScriptTest : public XRefObjectScript, public ::testing::WithParamInterface<BadCase> {};

// A failed call must add no node and leave Seat's file name and proxy switch as they were.
TEST_P(BadXRefScriptTest, IsAnErrorThatChangesNothing) {
  Run(L"xrefs.addNewXRefObject \"/scenes/props.max\" \"Chair\" name:\"Seat\"");
  const int nodes = GetCOREInterface()->GetRootNode()->NumberOfChildren();
  EXPECT_FALSE(Exec(GetParam().text).ok);
  EXPECT_EQ(GetCOREInterface()->GetRootNode()->NumberOfChildren(), nodes);
  XRefObject* x = XRefOf(L"Seat");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->GetSrcFileName(), WStr(L"/scenes/props.max"));
  EXPECT_FALSE(x->GetDisplayProxy());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadXRefScriptTest, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

}  // namespace
