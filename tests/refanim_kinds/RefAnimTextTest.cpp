// Text shape records through the host, as a user works: other words,
// another font, a style; the master changes; the reference is reloaded.
#include "CaseNames.h"
#include "TextShape.h"
#include "refanim_kinds/RefAnimText.h"
#include "tests/refanim_kinds/ObjectKindsScripts.h"

namespace {

using objectkinds::ObjectKindsScene;

class TextKindTest : public ObjectKindsScene {
 protected:
  // The master starts with text "Open", font Times, alignment 1 and no underline, so an underline
  // of "true" or an alignment of "2" after a reload can only come from ChangeMasterText.
  void MakeMaster() { MakeMasterAndReference(L"text name:\"Sign\" text:\"Open\" font:\"Times\" alignment:1\n"); }
  // The master's next version: other words, underlined, centred.
  void ChangeMasterText() {
    ChangeMaster(L"t = text name:\"Sign\" text:\"Closed\" font:\"Times\" underline:true alignment:2\n", L"t");
  }
};

// One user edit: the script that makes it, the expression that reads it back with its expected
// string, the single override bit the edit should set, and the text expected after the reload
// ("Welcome" only when the words were edited, otherwise the master's "Closed").
struct TextEdit {
  const wchar_t* label;
  const wchar_t* edit;
  const wchar_t* check;
  const char* expected;
  std::uint8_t bit;
  const char* text;  // the text after the reload
};

class TextEditTest : public TextKindTest, public ::testing::WithParamInterface<TextEdit> {};

// Flow: edit, write the master's next version, reload, then check that the edit is kept, the
// master's other changes show, and a second reload still keeps the edit.
TEST_P(TextEditTest, TheUsersEditSurvivesAReloadAndTheMastersChangesShow) {
  const TextEdit& c = GetParam();
  MakeMaster();
  Run(c.edit);
  ChangeMasterText();
  Reload();
  EXPECT_EQ(Show(c.check), c.expected) << c.label;
  EXPECT_EQ(Show(L"$Sign.text"), c.text) << c.label;
  EXPECT_EQ(Show(L"$Sign.underline"), "true") << c.label;
  // In the alignment case the user's 3 overrides the master's 2, so the master's alignment is
  // checked only in the other cases.
  if (c.bit != TEXT_OVR_ALIGNMENT) {
    EXPECT_EQ(Show(L"$Sign.alignment"), "2") << c.label;
  }
  auto* record = RecordOn<RefAnimText>(L"Sign");
  ASSERT_NE(record, nullptr) << c.label;
  // Exact equality: the edit sets its own bit only, and the master's underline and alignment
  // changes set none.
  EXPECT_EQ(record->GetOverrideBits(), c.bit) << c.label;
  Reload();
  EXPECT_EQ(Show(c.check), c.expected) << c.label;
}

const TextEdit kTextEdits[] = {
    {L"words", L"$Sign.text = \"Welcome\"", L"$Sign.text", "Welcome", TEXT_OVR_TEXT, "Welcome"},
    {L"font", L"$Sign.font = \"Courier\"", L"$Sign.font", "Courier", TEXT_OVR_FONT, "Closed"},
    {L"italic", L"$Sign.italic = true", L"$Sign.italic", "true", TEXT_OVR_ITALIC, "Closed"},
    {L"alignment", L"$Sign.alignment = 3", L"$Sign.alignment", "3", TEXT_OVR_ALIGNMENT, "Closed"},
    {L"map size", L"$Sign.realWorldMapSize = true", L"$Sign.realWorldMapSize", "true", TEXT_OVR_RWMS, "Closed"},
};

INSTANTIATE_TEST_SUITE_P(Edits, TextEditTest, ::testing::ValuesIn(kTextEdits), testsupport::CaseNames());

// Words the reloaded shape's font cannot show: the font becomes "Arial"
// and the words are written again.
TEST_F(TextKindTest, WordsTheReloadedFontCannotShowGetArial) {
  // The user's words are two escaped characters; the master's next version switches the font to
  // Times. After the reload the font reads Arial rather than Times, while the master's italic
  // still comes through.
  MakeMasterAndReference(L"text name:\"Sign\" text:\"Open\" font:\"Arial\"\n");
  Run(L"$Sign.text = \"\u65e5\u672c\"");
  ChangeMaster(L"t = text name:\"Sign\" text:\"Open\" font:\"Times\" italic:true\n", L"t");
  Reload();
  EXPECT_EQ(Show(L"$Sign.text"), "\u65e5\u672c");
  EXPECT_EQ(Show(L"$Sign.font"), "Arial");
  EXPECT_EQ(Show(L"$Sign.italic"), "true");
}

TEST_F(TextKindTest, AnUndoneEditFollowsTheFile) {
  MakeMaster();
  Run(L"undo on ($Sign.text = \"Welcome\")");
  Run(L"undo on ($Sign.font = \"Courier\")");
  // After these two actions the override bits must read 0, so neither undone edit leaves an
  // override; the italic edit made afterwards is the only one the reload keeps.
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40015\"");
  auto* record = RecordOn<RefAnimText>(L"Sign");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetOverrideBits(), 0);
  Run(L"$Sign.italic = true");
  ChangeMasterText();
  Reload();
  EXPECT_EQ(Show(L"$Sign.text"), "Closed");
  EXPECT_EQ(Show(L"$Sign.font"), "Times");
  EXPECT_EQ(Show(L"$Sign.italic"), "true");
}

TEST_F(TextKindTest, TheDescriptionNamesTheOverriddenValues) {
  MakeMaster();
  auto* record = RecordOn<RefAnimText>(L"Sign");
  ASSERT_NE(record, nullptr);
  // Before any edit the description's override list reads "none".
  EXPECT_NE(record->GetDataString().str().find(L"\nOverridden Params: none, "), std::wstring::npos);
  Run(L"$Sign.text = \"100% sure\"\n$Sign.italic = true");
  WStr text = record->GetDataString();
  // The list names the overridden values in the order text, italic.
  EXPECT_NE(text.str().find(L"\nOverridden Params: text, italic, "), std::wstring::npos);
}

TEST_F(TextKindTest, EditsSurviveSaveOpenAndReload) {
  MakeMaster();
  Run(L"$Sign.text = \"Welcome\"\n$Sign.font = \"Courier\"\n$Sign.italic = true\n$Sign.realWorldMapSize = true");
  auto* before = RecordOn<RefAnimText>(L"Sign");
  ASSERT_NE(before, nullptr);
  // Override bits and flags are captured before the save so the opened record can be compared
  // field for field.
  const std::uint8_t overrides = before->GetOverrideBits();
  const int flags = before->GetFlags();
  SaveAndOpen(FilePath("scene.max"));
  auto* loaded = RecordOn<RefAnimText>(L"Sign");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetOverrideBits(), overrides);
  EXPECT_EQ(loaded->GetFlags(), flags);
  EXPECT_EQ(loaded->GetText(), WStr(L"Welcome"));
  EXPECT_EQ(loaded->GetFontName(), WStr(L"Courier"));
  EXPECT_EQ(loaded->GetItalic(), TRUE);
  // Underline is FALSE because the first master had none; the master's next version sets it, which
  // the reload below shows.
  EXPECT_EQ(loaded->GetUnderline(), FALSE);
  EXPECT_EQ(loaded->GetAlignment(), TEXTOBJ_ALIGN_LEFT);
  EXPECT_EQ(loaded->GetRWMS(), TRUE);
  ChangeMasterText();
  Reload();
  EXPECT_EQ(Show(L"$Sign.text"), "Welcome");
  EXPECT_EQ(Show(L"$Sign.font"), "Courier");
  EXPECT_EQ(Show(L"$Sign.italic"), "true");
  EXPECT_EQ(Show(L"$Sign.underline"), "true");
  EXPECT_EQ(Show(L"$Sign.realWorldMapSize"), "true");
}

}  // namespace
