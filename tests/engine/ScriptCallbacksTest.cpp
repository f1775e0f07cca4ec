// A user's script callbacks on the plug-in's own notifications run while a
// reference operation runs, and one that fails does not stop it.
#include <gtest/gtest.h>

#include "core/VantorelNotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

class ScriptCallbacksTest : public enginetest::SceneScriptFixture {};

TEST_F(ScriptCallbacksTest, CallbacksOnTheLoadNotificationsRunDuringAddVantorel) {
  const WStr master = FilePath("master.max");
  Run(L"box name:\"Crate\"\nsaveMaxFile " + Quoted(master) + L"\nresetMaxFile #noPrompt\n");
  // The plug-in's codes are given by number.
  WStr codes;
  codes.printf(L"loadBegin = %d\nloadEnd = %d\n", NOTIFY_VT_LOAD_BEGIN, NOTIFY_VT_LOAD_END);
  Run(codes + L"trail = \"\"\n"
              L"callbacks.addScript loadBegin \"trail += \\\"begin:\\\" + ($Crate == undefined) as string + \\\";\\\"\" "
              L"id:#user\n"
              L"callbacks.addScript loadBegin \"noSuchFunction()\" id:#bad\n"
              L"callbacks.addScript loadEnd \"trail += \\\"end:\\\" + ($Crate != undefined) as string\" id:#user\n");

  Run(L"r = Vantorel.AddVantorel " + Quoted(master) + L"\ntrail += \";added\"");

  EXPECT_EQ(Run(L"trail").GetText(), WStr(L"begin:true;end:true;added"));
  EXPECT_EQ(Count(L"Crate"), 1);
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  WStr error;
  error.printf(L"-- Callback script error (%d, id:#bad)", NOTIFY_VT_LOAD_BEGIN);
  EXPECT_NE(host::ListenerText().str().find(error.str()), std::wstring::npos) << host::ListenerText().ToUTF8();
}

}  // namespace
