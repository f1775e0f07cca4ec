// The user changes a part of a referenced node with undo on, changes the
// same part again with undo off, then undoes and redoes the first change.
// The host's redo puts the part back as the first change left it, whatever
// was made of it since; the node's records follow, so a reload, and a save,
// an open and a reload, show the part as the scene shows it once the redo
// (and an undo after it) is over.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct SetAgainCase {
  const char* label;
  const wchar_t* before;    // a change made with undo off before, or nothing
  const wchar_t* heldEdit;  // the change made with undo on
  const wchar_t* outside;   // the change of the same part with undo off, or
                            // nothing when a callback makes it
  const wchar_t* steps;     // undo and redo after both
  const wchar_t* part;      // an expression giving the part as a string
  const char* shown;        // the part once the steps are over
};

void PrintTo(const SetAgainCase& c, std::ostream* out) { *out << c.label; }

constexpr const wchar_t kUndoRedo[] = L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"";
constexpr const wchar_t kUndoRedoUndo[] =
    L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"";

constexpr const wchar_t kUndo[] = L"actionMan.executeAction 0 \"40015\"";
constexpr const wchar_t kUndoRedoUndoRedo[] =
    L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"\n"
    L"actionMan.executeAction 0 \"40016\"";

constexpr const wchar_t kHeight[] = L"$Crate.height as string";
constexpr const wchar_t kAmount[] = L"(custAttributes.get $Crate 1).amount as string";
constexpr const wchar_t kListItems[] =
    L"l = $Crate.controller.rotation.x_rotation\ns = \"\"\nfor i = 1 to l.getCount() do s += (l.getName i) + \" \"\n"
    L"s + (l.getActive() as string)";
constexpr const wchar_t kInsertX[] =
    L"l = $Crate.controller.rotation.x_rotation\nl.available = bezier_float()\nl.setName (l.getCount()) \"X\"";
constexpr const wchar_t kInsertY[] =
    L"l = $Crate.controller.rotation.x_rotation\nl.available = bezier_float()\nl.setName (l.getCount()) \"Y\"";
constexpr const wchar_t kModifiers[] = L"s = \"\"\nfor m in $Crate.modifiers do s += m.name + \" \"\ns";
constexpr const wchar_t kListTrack[] = L"$Crate.controller.rotation.x_rotation as string";
constexpr const wchar_t kListItemControllers[] =
    L"l = $Crate.controller.rotation.x_rotation\ns = \"\"\n"
    L"for i = 1 to l.getCount() do s += (l.getName i) + \"=\" + ((l[i].controller) as string) + \" \"\ns";
constexpr const wchar_t kReplaceItem[] = L"$Crate.controller.rotation.x_rotation[2].controller = bezier_float()";
constexpr const wchar_t kReplaceItemAgain[] = L"$Crate.controller.rotation.x_rotation[2].controller = float_layer()";
constexpr const wchar_t kPositionTrack[] = L"$Crate.controller.position as string";

class EditSetAgainOutsideUndoTest : public enginetest::SceneScriptFixture,
                                    public ::testing::WithParamInterface<SetAgainCase> {
 protected:
  static std::string Part() { return Run(WStr(GetParam().part)).GetText().ToUTF8(); }
};

TEST_P(EditSetAgainOutsideUndoTest, TheRecordShowsWhatTheRedoLeft) {
  const SetAgainCase& c = GetParam();
  const WStr master = SaveScene(
      "master.max",
      L"c = box name:\"Crate\" height:10\naddModifier c (bend name:\"Low\")\n"
      L"custAttributes.add c (attributes \"Rig\" #(#amount, #float, 1.5))\n"
      L"c.controller.rotation = euler_xyz()\nl = float_list()\nc.controller.rotation.x_rotation = l\n"
      L"l.setName 1 \"A\"\nfor n in #(\"B\", \"C\") do (l.available = bezier_float(); l.setName (l.getCount()) n)\n"
      L"l.setActive 2\n");
  Run(L"ref = Vantorel.GetVantorel (Vantorel.AddVantorel " + Quoted(master) + L"; 1)");
  if (c.before[0]) Run(WStr(L"undo off (") + c.before + L")");
  Run(WStr(L"undo \"edit\" on (") + c.heldEdit + L")");
  if (c.outside[0]) Run(WStr(L"undo off (") + c.outside + L")");
  Run(WStr(c.steps));
  ASSERT_EQ(Part(), c.shown);
  Run(L"ref.Reload()");
  EXPECT_EQ(Part(), c.shown) << "after a reload";
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\n(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Part(), c.shown) << "after a save, an open and a reload";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, EditSetAgainOutsideUndoTest,
    ::testing::Values(
        // A parameter of the object: the record of its value is made by the
        // change, and is out of the record's table while the change is
        // undone.
        SetAgainCase{"ParameterRedone", L"", L"$Crate.height = 20", L"$Crate.height = 33", kUndoRedo, kHeight, "20.0"},
        SetAgainCase{"ParameterRedoneAndUndone", L"", L"$Crate.height = 20", L"$Crate.height = 33", kUndoRedoUndo, kHeight,
                     "10.0"},
        // The parameter's value recorded before: the record follows the
        // host's redo as it goes.
        SetAgainCase{"RecordedParameterRedone", L"$Crate.height = 15", L"$Crate.height = 20", L"$Crate.height = 33",
                     kUndoRedo, kHeight, "20.0"},
        // A value of a custom attribute of the node's object, held in a
        // block of the older form: its entry is made by the change, or was
        // made before and takes the new value.
        SetAgainCase{"AttributeValueRedone", L"", L"(custAttributes.get $Crate 1).amount = 3",
                     L"(custAttributes.get $Crate 1).amount = 7", kUndoRedo, kAmount, "3.0"},
        SetAgainCase{"AttributeValueRedoneAndUndone", L"", L"(custAttributes.get $Crate 1).amount = 3",
                     L"(custAttributes.get $Crate 1).amount = 7", kUndoRedoUndo, kAmount, "1.5"},
        SetAgainCase{"RecordedAttributeValueRedone", L"(custAttributes.get $Crate 1).amount = 2",
                     L"(custAttributes.get $Crate 1).amount = 3", L"(custAttributes.get $Crate 1).amount = 7", kUndoRedo,
                     kAmount, "3.0"},
        SetAgainCase{"RecordedAttributeValueRedoneAndUndone", L"(custAttributes.get $Crate 1).amount = 2",
                     L"(custAttributes.get $Crate 1).amount = 3", L"(custAttributes.get $Crate 1).amount = 7",
                     kUndoRedoUndo, kAmount, "2.0"},
        // A list controller's active item, an item inserted, an item
        // deleted.
        SetAgainCase{"ActiveItemRedone", L"", L"$Crate.controller.rotation.x_rotation.setActive 1",
                     L"$Crate.controller.rotation.x_rotation.setActive 3", kUndoRedo, kListItems, "A B C 1"},
        SetAgainCase{"ActiveItemRedoneAndUndone", L"", L"$Crate.controller.rotation.x_rotation.setActive 1",
                     L"$Crate.controller.rotation.x_rotation.setActive 3", kUndoRedoUndo, kListItems, "A B C 2"},
        SetAgainCase{"InsertedItemRedone", L"", kInsertX, L"$Crate.controller.rotation.x_rotation.deleteItem 4",
                     kUndoRedo, kListItems, "A B C X 2"},
        SetAgainCase{"InsertedItemRedoneAndUndone", L"", kInsertX, L"$Crate.controller.rotation.x_rotation.deleteItem 4",
                     kUndoRedoUndo, kListItems, "A B C 2"},
        SetAgainCase{"DeletedItemRedone", L"", L"$Crate.controller.rotation.x_rotation.deleteItem 3", kInsertY,
                     kUndoRedo, kListItems, "A B 2"},
        // A file modifier's name: given back, or given another.
        SetAgainCase{"ModifierRenameRedone", L"", L"$Crate.modifiers[1].name = \"Top\"",
                     L"$Crate.modifiers[1].name = \"Low\"", kUndoRedo, kModifiers, "Top "},
        SetAgainCase{"ModifierRenameRedoneAndUndone", L"", L"$Crate.modifiers[1].name = \"Top\"",
                     L"$Crate.modifiers[1].name = \"Low\"", kUndoRedoUndo, kModifiers, "Low "},
        SetAgainCase{"ModifierRenamedAgainRedone", L"", L"$Crate.modifiers[1].name = \"Top\"",
                     L"$Crate.modifiers[1].name = \"Other\"", kUndoRedo, kModifiers, "Top "},
        SetAgainCase{"ModifierRenamedAgainRedoneAndUndone", L"", L"$Crate.modifiers[1].name = \"Top\"",
                     L"$Crate.modifiers[1].name = \"Other\"", kUndoRedoUndo, kModifiers, "Low "},
        SetAgainCase{"ModifierRenamedAgainRedoneTwice", L"", L"$Crate.modifiers[1].name = \"Top\"",
                     L"$Crate.modifiers[1].name = \"Other\"", kUndoRedoUndoRedo, kModifiers, "Top "},
        // The name given again by the user's callback once the undo is
        // over: the redo names the modifier as the rename left it all the
        // same.
        SetAgainCase{"ModifierRenamedByUndoCallbackRedone",
                     L"callbacks.addScript #sceneUndo \"$Crate.modifiers[1].name = \\\"Other\\\"\" id:#renamer",
                     L"$Crate.modifiers[1].name = \"Top\"", L"", kUndoRedo, kModifiers, "Top "},
        // A controller replaced, and replaced again: the host's undo and
        // redo leave the controller put in outside the history where it
        // stands, and so do the records.
        SetAgainCase{"ReplacedTrackRedone", L"", L"$Crate.controller.rotation.x_rotation = bezier_float()",
                     L"$Crate.controller.rotation.x_rotation = float_layer()", kUndoRedo, kListTrack, "<Float Layer>"},
        SetAgainCase{"ReplacedTrackRedoneAndUndone", L"", L"$Crate.controller.rotation.x_rotation = bezier_float()",
                     L"$Crate.controller.rotation.x_rotation = float_layer()", kUndoRedoUndo, kListTrack,
                     "<Float Layer>"},
        SetAgainCase{"ReplacedPositionRedone", L"", L"$Crate.controller.position = position_constraint()",
                     L"$Crate.controller.position = position_list()", kUndoRedo, kPositionTrack, "<Position List>"},
        // A list item's controller replaced, and replaced again: the host
        // names the item after the class of each, and its undo and redo
        // give the item the name the first replacement found or gave while
        // the item keeps the controller put in outside the history. The
        // records below the item follow the item's name.
        SetAgainCase{"ReplacedItemUndone", L"", kReplaceItem, kReplaceItemAgain, kUndo, kListItemControllers,
                     "A=<Float> B=<Float Layer> C=<Float> "},
        SetAgainCase{"ReplacedItemRedone", L"", kReplaceItem, kReplaceItemAgain, kUndoRedo, kListItemControllers,
                     "A=<Float> Float=<Float Layer> C=<Float> "},
        SetAgainCase{"ReplacedItemRedoneAndUndone", L"", kReplaceItem, kReplaceItemAgain, kUndoRedoUndo,
                     kListItemControllers, "A=<Float> B=<Float Layer> C=<Float> "},
        SetAgainCase{"ReplacedItemRedoneTwice", L"", kReplaceItem, kReplaceItemAgain, kUndoRedoUndoRedo,
                     kListItemControllers, "A=<Float> Float=<Float Layer> C=<Float> "},
        // An item the user inserted, and a file item the user renamed,
        // before.
        SetAgainCase{"ReplacedInsertedItemUndone", kInsertX,
                     L"$Crate.controller.rotation.x_rotation[4].controller = bezier_float()",
                     L"$Crate.controller.rotation.x_rotation[4].controller = float_layer()", kUndo,
                     kListItemControllers, "A=<Float> B=<Float> C=<Float> X=<Float Layer> "},
        SetAgainCase{"ReplacedInsertedItemRedone", kInsertX,
                     L"$Crate.controller.rotation.x_rotation[4].controller = bezier_float()",
                     L"$Crate.controller.rotation.x_rotation[4].controller = float_layer()", kUndoRedo,
                     kListItemControllers, "A=<Float> B=<Float> C=<Float> Float=<Float Layer> "},
        SetAgainCase{"ReplacedRenamedItemUndone", L"$Crate.controller.rotation.x_rotation.setName 2 \"Mine\"",
                     kReplaceItem, kReplaceItemAgain, kUndo, kListItemControllers,
                     "A=<Float> Mine=<Float Layer> C=<Float> "},
        // Replaced once: undo and redo give the item its controller and
        // name together.
        SetAgainCase{"ReplacedItemOnceRedoneAndUndone", L"", kReplaceItem, L"", kUndoRedoUndo, kListItemControllers,
                     "A=<Float> B=<Float> C=<Float> "},
        SetAgainCase{"ReplacedItemOnceRedoneTwice", L"", kReplaceItem, L"", kUndoRedoUndoRedo, kListItemControllers,
                     "A=<Float> Float=<Float> C=<Float> "},
        // Replaced again by the user's callback once the undo is over.
        SetAgainCase{"ReplacedItemByUndoCallbackRedone",
                     L"callbacks.addScript #sceneUndo \"$Crate.controller.rotation.x_rotation[2].controller = "
                     L"float_layer()\" id:#replacer",
                     kReplaceItem, L"", kUndoRedo, kListItemControllers, "A=<Float> Float=<Float Layer> C=<Float> "},
        SetAgainCase{"ReplacedByUndoCallbackRedone",
                     L"callbacks.addScript #sceneUndo \"$Crate.controller.rotation.x_rotation = float_layer()\" "
                     L"id:#replacer",
                     L"$Crate.controller.rotation.x_rotation = bezier_float()", L"", kUndoRedo, kListTrack,
                     "<Float Layer>"}),
    [](const ::testing::TestParamInfo<SetAgainCase>& info) { return std::string(info.param.label); });

}  // namespace
