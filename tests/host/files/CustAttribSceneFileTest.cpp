// Custom attributes in scene files: an animatable's attributes are written
// with it and come back in its container, in their order, after an open and
// after a merge; a file whose attribute list names something else is
// refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ChunkStream.h"
#include "HostFixture.h"
#include "INodeTab.h"
#include "Interface.h"
#include "MAXException.h"
#include "NamedCustAttrib.h"
#include "SceneFile.h"
#include "SceneFileFormat.h"
#include "StdObjects.h"

namespace {

using testsupport::AttributeNames;
using testsupport::NamedCustAttrib;

class CustAttribSceneFileTest : public HostFixture {
 protected:
  WStr PathOf(const std::string& name) const { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }

  // A box node whose object carries the named attributes, the attribute
  // at index i with the value i + 1.
  static INode* BoxWithAttributes(const MCHAR* nodeName, std::initializer_list<const MCHAR*> names) {
    auto* box = static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID));
    INode* node = GetCOREInterface()->CreateObjectNode(box, nodeName);
    if (names.size() == 0) return node;
    box->AllocCustAttribContainer();
    float value = 1;
    for (const MCHAR* name : names)
      box->GetCustAttribContainer()->AppendCustAttrib(NamedCustAttrib::Make(name, value++));
    return node;
  }
  static Object* ObjectOf(const MCHAR* nodeName) {
    INode* node = GetCOREInterface()->GetINodeByName(nodeName);
    return node ? node->GetObjectRef() : nullptr;
  }
  static float ValueOf(Object* obj, int i) {
    auto* attribute = dynamic_cast<NamedCustAttrib*>(obj->GetCustAttribContainer()->GetCustAttrib(i));
    return attribute ? attribute->AmountValue() : -1.0f;
  }
};

TEST_F(CustAttribSceneFileTest, AttributesComeBackInOrderAfterOpenAndMerge) {
  BoxWithAttributes(L"WithAttributes", {L"Rig", L"Notes", L"Export"});
  BoxWithAttributes(L"Plain", {});
  WStr path = PathOf("attributes.max");
  host::SaveScene(path);

  host::OpenScene(path);
  Object* opened = ObjectOf(L"WithAttributes");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(AttributeNames(opened), (std::vector<WStr>{L"Rig", L"Notes", L"Export"}));
  EXPECT_FLOAT_EQ(ValueOf(opened, 2), 3.0f);
  EXPECT_EQ(opened->GetCustAttribContainer()->GetOwner(), opened);
  EXPECT_EQ(ObjectOf(L"Plain")->GetCustAttribContainer(), nullptr);

  INodeTab merged;
  host::MergeScene(path, host::MergeOptions(), &merged);
  ASSERT_EQ(merged.Count(), 2);
  Object* copy = merged[0]->GetObjectRef();
  ASSERT_NE(copy, opened);
  EXPECT_EQ(AttributeNames(copy), (std::vector<WStr>{L"Rig", L"Notes", L"Export"}));
  EXPECT_NE(copy->GetCustAttribContainer()->GetCustAttrib(0), opened->GetCustAttribContainer()->GetCustAttrib(0));
  EXPECT_FLOAT_EQ(ValueOf(copy, 0), 1.0f);
}

TEST_F(CustAttribSceneFileTest, AttributeListNamingAnotherObjectIsRefusedAndTheSceneStays) {
  BoxWithAttributes(L"WithAttributes", {L"Rig"});
  WStr path = PathOf("attributes.max");
  host::SaveScene(path);
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(path.ToUTF8(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The payload of the attribute list: its count, then the first index,
  // which is pointed at object 0 (the node, written first).
  std::size_t at = 0;
  for (std::size_t pos = 12; pos + 6 <= bytes.size();) {
    USHORT id = host::GetU16(bytes.data() + pos);
    std::uint32_t word = host::GetU32(bytes.data() + pos + 2);
    if (id == host::kChunkCustAttribs) {
      at = pos + host::kChunkHeaderSize;
      break;
    }
    // Into chunks that hold chunks, over the others.
    pos += (word & host::kChunkContainerBit) ? host::kChunkHeaderSize : (word & host::kChunkMaxLength);
  }
  ASSERT_NE(at, 0u);
  ASSERT_EQ(host::GetU32(bytes.data() + at), 1u);
  for (int i = 0; i < 4; ++i) bytes[at + 4 + static_cast<std::size_t>(i)] = 0;
  WStr bad = PathOf("bad.max");
  {
    std::ofstream out(bad.ToUTF8(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const int before = GetCOREInterface()->GetRootNode()->NumberOfChildren();

  try {
    host::MergeScene(bad);
    ADD_FAILURE() << "accepted";
  } catch (const MAXException& e) {
    EXPECT_NE(e.GetMessage().ToUTF8().find("not a custom attribute"), std::string::npos) << e.GetMessage().ToUTF8();
  }
  EXPECT_EQ(GetCOREInterface()->GetRootNode()->NumberOfChildren(), before);
  EXPECT_EQ(AttributeNames(ObjectOf(L"WithAttributes")), (std::vector<WStr>{L"Rig"}));
}

}  // namespace
