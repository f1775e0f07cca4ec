// The fixture of tests that drive the host through scripts: a fresh host per
// test, a text run as the plug-in runs it, and a value read back as text.
#pragma once

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "ScriptTestSupport.h"

class ScriptFixture : public HostFixture {
 protected:
  // Runs text; a script error fails the test.
  static void Run(const WStr& text) {
    auto o = scripttest::Exec(text);
    ASSERT_TRUE(o.ok) << text.ToUTF8() << "\n" << o.error.ToUTF8();
  }
  // The value of an expression as "as string" gives it.
  static WStr Show(const WStr& expr) {
    auto o = scripttest::Exec(WStr(L"(") + expr + L") as string");
    EXPECT_TRUE(o.ok) << expr.ToUTF8() << "\n" << o.error.ToUTF8();
    return o.ok ? o.result.GetText() : WStr(L"<error>");
  }
};
