// The Bitmap map as a real one is built: coordinates, a block whose bitmap
// parameter carries the image's file name, and an output below it; all of
// it kept through undo, save and open, and a copy.
#include <gtest/gtest.h>

#include "CreateInstance.h"
#include "Hold.h"
#include "Interface.h"
#include "MapParts.h"
#include "ParamBlock2.h"
#include "RemapDir.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "ScriptFixture.h"

namespace {

using BitmapMap = HostFixture;

// Creates the map through the class registry, the same way the scene reader does, and names its
// image. The caller owns the result and must DeleteMe it or hand it to the scene.
BitmapTex* NewBitmap(const MCHAR* file) {
  auto* map = static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEX_CLASS_ID));
  map->SetMapName(file);
  return map;
}

// Reads the U tiling from the coordinates in sub-anim 0. It returns -1 when that sub-anim is
// missing or is not a StdUVGen, so a lost or wrong-kind coordinates object fails the float
// comparison instead of crashing.
float UTiling(BitmapTex* map) {
  auto* coords = dynamic_cast<StdUVGen*>(map->SubAnim(0));
  return coords ? coords->GetParamBlock()->GetFloat(uv_u_tiling) : -1.0f;
}

TEST_F(BitmapMap, CoordinatesBlockAndOutputAreItsSubAnimsAndReferences) {
  BitmapTex* map = NewBitmap(L"wood.png");
  map->HoldInScene();
  ASSERT_EQ(map->NumSubs(), 3);
  ASSERT_EQ(map->NumRefs(), 3);
  // The three slots in order. Sub-anim i and reference i must be the same object, checked first by
  // superclass and, for slots 0 and 2, by exact class below.
  const SClass_ID kinds[] = {UVGEN_CLASS_ID, PARAMETER_BLOCK2_CLASS_ID, TEXOUTPUT_CLASS_ID};
  const wchar_t* names[] = {L"Coordinates", L"Parameters", L"Output"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(map->SubAnim(i), nullptr) << i;
    EXPECT_EQ(map->SubAnim(i), map->GetReference(i)) << i;
    EXPECT_EQ(map->SubAnim(i)->SuperClassID(), kinds[i]) << i;
    EXPECT_EQ(map->SubAnimName(i), WStr(names[i])) << i;
  }
  EXPECT_EQ(map->SubAnim(0)->ClassID(), STDUV_CLASS_ID);
  EXPECT_EQ(map->SubAnim(2)->ClassID(), STDTEXOUT_CLASS_ID);
  EXPECT_EQ(map->GetParamBlock(0), map->SubAnim(1));
  // A slot takes only its own kind.
  map->ReplaceReference(0, map->GetReference(2));
  EXPECT_EQ(map->SubAnim(0)->SuperClassID(), UVGEN_CLASS_ID);
  map->DeleteMe();
}

TEST_F(BitmapMap, TheFileNameIsABitmapParameterUndoneAndKeptBySaveOpenAndCopy) {
  BitmapTex* map = NewBitmap(L"wood.png");
  PBBitmap* bm = map->GetParamBlock()->GetBitmap(bitmap_tex_bitmap);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(WStr(bm->bi.Name()), WStr(L"wood.png"));
  // The rename happens inside a hold, so Undo restores the earlier name: wood.png reads back after
  // the undo.
  theHold.Begin();
  map->SetMapName(L"oak.png");
  theHold.Accept(L"File");
  EXPECT_EQ(WStr(map->GetMapName()), WStr(L"oak.png"));
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(WStr(map->GetMapName()), WStr(L"wood.png"));
  // An empty file name clears the bitmap parameter to null rather than storing an empty name.
  map->SetMapName(L"");
  EXPECT_EQ(map->GetParamBlock()->GetBitmap(bitmap_tex_bitmap), nullptr);
  map->SetMapName(L"stone.png");
  // A U tiling of 3 instead of the default lets the copy and the reopened scene prove the
  // coordinates travelled with the map.
  static_cast<StdUVGen*>(map->SubAnim(0))->GetParamBlock()->SetValue(uv_u_tiling, 0, 3.0f);

  auto* copy = static_cast<BitmapTex*>(CloneRefHierarchy(map));
  EXPECT_EQ(WStr(copy->GetMapName()), WStr(L"stone.png"));
  EXPECT_FLOAT_EQ(UTiling(copy), 3.0f);
  // The copy gets its own coordinates, block and output; none of its three references is shared
  // with the original.
  for (int i = 0; i < 3; ++i) EXPECT_NE(copy->GetReference(i), map->GetReference(i)) << i;
  copy->DeleteMe();

  // The map hangs on a box node's material so the save writes it and the open finds it again
  // through the node named Crate.
  StdMat* mtl = NewDefaultStdMat(L"Floor");
  mtl->SetSubTexmap(0, map);
  GetCOREInterface()
      ->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), L"Crate")
      ->SetMtl(mtl);
  const WStr path = WStr::FromUTF8(host::TestTempFolder() + "/bitmap.vtscene");
  host::SaveScene(path);
  host::OpenScene(path);
  INode* crate = GetCOREInterface()->GetINodeByName(L"Crate");
  ASSERT_NE(crate, nullptr);
  auto* opened = dynamic_cast<BitmapTex*>(crate->GetMtl()->GetSubTexmap(0));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(WStr(opened->GetMapName()), WStr(L"stone.png"));
  EXPECT_FLOAT_EQ(UTiling(opened), 3.0f);
  EXPECT_NE(dynamic_cast<StdTexOut*>(opened->SubAnim(2)), nullptr);
}

class BitmapScript : public ScriptFixture {};

TEST_F(BitmapScript, TheImageIsReadAndSetByItsFileName) {
  // From script, the bitmap property reads and writes the file name as a string. Assigning
  // undefined clears it, and it then reads back as undefined.
  Run(L"m = bitmapTexture name:\"Wood\" filename:\"wood.png\"");
  EXPECT_EQ(Show(L"m.bitmap"), WStr(L"wood.png"));
  Run(L"m.bitmap = \"oak.png\"");
  EXPECT_EQ(Show(L"m.bitmap"), WStr(L"oak.png"));
  Run(L"m.bitmap = undefined");
  EXPECT_EQ(Show(L"m.bitmap"), WStr(L"undefined"));
}

}  // namespace
