// Bitmap parameters of version-2 blocks (a bitmap is the description of its
// image: file name and size), and the parameter values scripts read and
// write by name: a bitmap by its file name, a table by an array, an older
// block's parameter by the name its owner gave it.
#include <gtest/gtest.h>

#include "Hold.h"
#include "HostFixture.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "MaxScript.h"
#include "ParamSample.h"
#include "SceneFile.h"

namespace {

using namespace testsupport;

class ParamBlock2BitmapTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    SampleObject::Register();
    object_ = new SampleObject(FALSE);
    GetCOREInterface()->CreateObjectNode(object_, L"Sample01");
  }
  IParamBlock2* Block() { return object_->GetParamBlock(0); }
  static WStr Path(const char* name) { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
  static SampleObject* Opened() {
    INode* node = GetCOREInterface()->GetINodeByName(L"Sample01");
    return node ? dynamic_cast<SampleObject*>(node->GetObjectRef()) : nullptr;
  }
  static bool Run(const MCHAR* text, FPValue* result = nullptr) {
    FPValue ignored;
    return ExecuteMAXScriptScript(text, 2, TRUE, result ? result : &ignored, FALSE) != FALSE;
  }

  SampleObject* object_ = nullptr;
};

TEST_F(ParamBlock2BitmapTest, BitmapIsOwnedUndoneAndKeptByTheSceneFileWithNoneAsNone) {
  EXPECT_EQ(Block()->GetBitmap(sp_bitmap), nullptr);
  BitmapInfo info(L"maps/stone.png");
  info.SetWidth(128);
  info.SetHeight(64);
  theHold.Begin();
  ASSERT_TRUE(Block()->SetValue(sp_bitmap, 0, new PBBitmap(info)));
  theHold.Accept(L"Bitmap");
  ASSERT_NE(Block()->GetBitmap(sp_bitmap), nullptr);
  EXPECT_TRUE(Block()->GetBitmap(sp_bitmap)->bi == info);
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Block()->GetBitmap(sp_bitmap), nullptr);
  ASSERT_TRUE(theHold.Redo());
  ASSERT_NE(Block()->GetBitmap(sp_bitmap), nullptr);
  // A bitmap is not a value of other types.
  PBBitmap other;
  EXPECT_FALSE(Block()->SetValue(sp_string, 0, &other));

  // A second object keeps "no bitmap"; the file keeps both as they were.
  auto* empty = new SampleObject(FALSE);
  GetCOREInterface()->CreateObjectNode(empty, L"Empty01");
  WStr path = Path("bitmaps.max");
  host::SaveScene(path);
  host::OpenScene(path);
  SampleObject* opened = Opened();
  ASSERT_NE(opened, nullptr);
  PBBitmap* loaded = opened->GetParamBlock(0)->GetBitmap(sp_bitmap);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->bi == info);
  INode* emptyNode = GetCOREInterface()->GetINodeByName(L"Empty01");
  ASSERT_NE(emptyNode, nullptr);
  EXPECT_EQ(emptyNode->GetObjectRef()->GetParamBlock(0)->GetBitmap(sp_bitmap), nullptr);
}

TEST_F(ParamBlock2BitmapTest, ScriptsReadAndWriteBitmapsTablesAndOlderParametersByName) {
  ASSERT_TRUE(Run(L"$Sample01.image = \"maps/a.png\""));
  ASSERT_NE(Block()->GetBitmap(sp_bitmap), nullptr);
  EXPECT_EQ(WStr(Block()->GetBitmap(sp_bitmap)->bi.Name()), WStr(L"maps/a.png"));
  FPValue value;
  ASSERT_TRUE(Run(L"$Sample01.image", &value));
  EXPECT_EQ(value.type, TYPE_STRING);
  ASSERT_TRUE(Run(L"$Sample01.image = undefined"));
  EXPECT_EQ(Block()->GetBitmap(sp_bitmap), nullptr);
  EXPECT_FALSE(Run(L"$Sample01.image = 3"));

  ASSERT_TRUE(Run(L"$Sample01.weights = #(1.5, 2.5, 3.5)"));
  EXPECT_EQ(Block()->Count(sp_floats), 3);
  EXPECT_FLOAT_EQ(Block()->GetFloat(sp_floats, 0, 2), 3.5f);
  ASSERT_TRUE(Run(L"$Sample01.weights = #()"));
  EXPECT_EQ(Block()->Count(sp_floats), 0);
  EXPECT_FALSE(Run(L"$Sample01.weights = 4"));

  ASSERT_TRUE(Run(L"$Sample01.oldCount = 5; $Sample01.oldFlag = true; $Sample01.oldTint = color 255 0 0"));
  IParamBlock* old = object_->OldBlock();
  EXPECT_EQ(old->GetInt(op_int), 5);
  EXPECT_EQ(old->GetInt(op_bool), 1);
  EXPECT_FLOAT_EQ(old->GetColor(op_color).r, 1.0f);
  ASSERT_TRUE(Run(L"$Sample01.oldCount", &value));
  EXPECT_EQ(value.i, 5);
  EXPECT_FALSE(Run(L"$Sample01.oldFlag = 2"));
}

}  // namespace
