// Where the reference-file browser puts its own controls and the open-file
// dialog's OK and Cancel: at 100 % and at 150 %, when it opens and after
// the user resizes it, as a user's script sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FileDialog.h"
#include "IniFile.h"
#include "MaxScript.h"
#include "UIRecorder.h"
#include "UIScale.h"
#include "core/OperationState.h"
#include "resources/ReferenceFileHookDialog.h"
#include "tests/model/ModelTestScene.h"

namespace {

struct Place {
  int left, top, right, bottom;
  bool operator==(const Place&) const = default;
};

// The place of control id in a recorded layout ("<id> l,t,r,b" lines).
Place PlaceIn(const WStr& layout, int id, bool* hidden = nullptr) {
  const std::wstring text = L"\n" + layout.str();
  const std::wstring key = L"\n" + std::to_wstring(id) + L" ";
  const size_t at = text.find(key);
  Place p{-1, -1, -1, -1};
  if (at == std::wstring::npos) return p;
  const MCHAR* line = text.c_str() + at + key.size();
  std::swscanf(line, L"%d,%d,%d,%d", &p.left, &p.top, &p.right, &p.bottom);
  if (hidden) {
    const size_t start = at + key.size();
    const size_t end = text.find(L'\n', start);
    *hidden = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start).find(L"hidden") !=
              std::wstring::npos;
  }
  return p;
}

class ReferenceFileDialogLayoutTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    host::ClearUIRecorder();
  }
  // Opens the browser from a script (no file chosen: cancelled) and answers
  // the layout the script reads back.
  static WStr BrowseAndReadLayout(const WStr& before = WStr()) {
    const WStr script = before + L"Vantorel.AddVantorelDialog()\nlastDialogLayout()";
    FPValue value;
    ExecuteMAXScriptScript(script.data(), MAXScript::ScriptSource::NonEmbedded, FALSE, &value);
    return value.type == TYPE_STRING && value.s ? WStr(value.s) : WStr();
  }
};

TEST_F(ReferenceFileDialogLayoutTest, ControlsArePlacedAtTheScaleAndFollowAResize) {
  struct Case {
    float scale;
    const MCHAR* before;
    Place ok, cancel, plus, label, folders, toolbar;
  };
  // OK and Cancel move right by 14 - 12 scaled lengths; "+" starts 28 left
  // of OK, 24 wide, on OK's line; the label ends 8 before the file list,
  // which the folder list spans (its right edge follows Cancel's after a
  // resize); the toolbar's buttons take the scale.
  const Case cases[] = {
      {1.0f, L"", {332, 141, 407, 162}, {332, 166, 407, 187}, {304, 141, 328, 162}, {28, 10, 64, 22},
       {72, 6, 405, 289}, {313, 36, 405, 58}},
      {1.5f, L"", {498, 211, 610, 243}, {498, 249, 610, 281}, {456, 211, 492, 243}, {42, 15, 96, 33},
       {108, 9, 607, 434}, {469, 54, 607, 87}},
      {1.0f, L"queueDialogResize 524 243\n", {432, 191, 507, 212}, {432, 216, 507, 237}, {404, 191, 428, 212},
       {28, 10, 64, 22}, {72, 6, 507, 289}, {413, 36, 505, 58}},
      {1.5f, L"queueDialogResize 736 340\n", {598, 261, 710, 293}, {598, 299, 710, 331}, {556, 261, 592, 293},
       {42, 15, 96, 33}, {108, 9, 710, 434}, {569, 54, 707, 87}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(host::SetUIScaleFactor(c.scale));
    const WStr layout = BrowseAndReadLayout(WStr(c.before));
    const std::string where = std::to_string(c.scale) + " " + WStr(c.before).ToUTF8() + "\n" + layout.ToUTF8();
    bool plusHidden = true;
    EXPECT_EQ(PlaceIn(layout, IDOK), c.ok) << where;
    EXPECT_EQ(PlaceIn(layout, IDCANCEL), c.cancel) << where;
    EXPECT_EQ(PlaceIn(layout, IDC_HOOK_NEXT_NUMBER, &plusHidden), c.plus) << where;
    EXPECT_FALSE(plusHidden) << where;
    EXPECT_EQ(PlaceIn(layout, IDC_HOOK_HISTORY_LABEL), c.label) << where;
    EXPECT_EQ(PlaceIn(layout, IDC_HOOK_HISTORY_LIST), c.folders) << where;
    EXPECT_EQ(PlaceIn(layout, kFileDialogToolbar), c.toolbar) << where;
  }
}

TEST_F(ReferenceFileDialogLayoutTest, PlusIsPlacedButHiddenWhenTheHistoryModeSaysSo) {
  ASSERT_TRUE(host::SetINISetting(WStr::FromUTF8(host::IniFilePath()), L"Vantorel History", L"Mode", L"0"));
  bool plusHidden = false;
  const WStr layout = BrowseAndReadLayout();
  EXPECT_EQ(PlaceIn(layout, IDC_HOOK_NEXT_NUMBER, &plusHidden), (Place{304, 141, 328, 162})) << layout.ToUTF8();
  EXPECT_TRUE(plusHidden);
  EXPECT_EQ(PlaceIn(layout, IDOK), (Place{332, 141, 407, 162}));
}

}  // namespace
