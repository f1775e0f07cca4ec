// Values that published functions exchange besides the basic ones: Point2
// by value and by reference, and keyword defaults of tables and bit arrays
// that are left out.
#include <gtest/gtest.h>

#include "FunctionPublishing.h"
#include "HostFixture.h"
#include "MaxScript.h"

namespace {

constexpr Interface_ID kFormsId(0x7e57c0de, 0x00000f01);

enum FormsFn : int { fnLists = 0, fnMove = 1 };

// Reports what its keyword arguments arrived as, and moves a point given
// by reference.
class FormsInterface : public FPStaticInterface {
 public:
  // clang-format off
  FormsInterface()
      : FPStaticInterface(kFormsId, L"FormsTest", 0, nullptr, FP_CORE,
            fnLists, L"Lists", 0, TYPE_INT, 0, 2,
                L"indices", 0, TYPE_INDEX_TAB, f_keyArgDefault, static_cast<Tab<int>*>(nullptr),
                L"bits", 0, TYPE_BITARRAY, f_keyArgDefault, static_cast<BitArray*>(nullptr),
            fnMove, L"Move", 0, TYPE_VOID, 0, 1, L"point", 0, TYPE_POINT2 | TYPE_BY_REF,
            p_end) {}
  // clang-format on
  FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
    if (fid == fnLists) {
      // 1 per missing argument, 10 per empty one, 100 per filled one.
      int code = 0;
      const Tab<int>* indices = p->params[0].i_tab;
      const BitArray* bits = p->params[1].bits;
      code += !indices ? 1 : indices->Count() == 0 ? 10 : 100;
      code += !bits ? 1 : bits->GetSize() == 0 ? 10 : 100;
      result.LoadInt(TYPE_INT, code);
      return FPS_OK;
    }
    if (fid == fnMove) {
      Point2* point = p->params[0].p2;
      if (point) point->x += 1.0f;
      return FPS_OK;
    }
    return FPS_NO_SUCH_FUNCTION;
  }
};

class FPValueFormsTest : public HostFixture {};

TEST_F(FPValueFormsTest, LeftOutTableAndBitArrayDefaultsArriveAsNullAndGivenOnesAsGiven) {
  FormsInterface forms;
  struct Case {
    const MCHAR* call;
    int code;
  };
  const Case cases[] = {{L"FormsTest.Lists()", 2},
                        {L"FormsTest.Lists indices:#()", 11},
                        {L"FormsTest.Lists indices:#(1) bits:#()", 110},
                        {L"FormsTest.Lists bits:#(3)", 101}};
  for (const Case& c : cases) {
    FPValue result;
    ASSERT_TRUE(ExecuteMAXScriptScript(c.call, MAXScript::ScriptSource::NonEmbedded, FALSE, &result, FALSE))
        << WStr(c.call).ToUTF8();
    EXPECT_EQ(result.i, c.code) << WStr(c.call).ToUTF8();
  }
  // A copy of a null default stays null.
  FPFunctionDef* fn = forms.GetFnDef(L"Lists");
  FPValue copy = fn->params[0]->defaultValue;
  EXPECT_EQ(copy.type, TYPE_INDEX_TAB);
  EXPECT_EQ(copy.i_tab, nullptr);
  FPValue bits = fn->params[1]->defaultValue;
  EXPECT_EQ(bits.bits, nullptr);
}

TEST_F(FPValueFormsTest, Point2ByValueIsOwnedAndByReferenceReachesTheCallersPoint) {
  FPValue value;
  value.LoadPoint2(Point2(3, -4));
  EXPECT_EQ(value.type, TYPE_POINT2_BV);
  FPValue copy = value;
  value.LoadInt(TYPE_INT, 0);
  ASSERT_NE(copy.p2, nullptr);
  EXPECT_EQ(*copy.p2, Point2(3, -4));

  Point2 given(-1e6f, 1e6f);
  FPParams byValue(1, TYPE_POINT2_BV, &given);
  ASSERT_NE(byValue.params[0].p2, &given);
  EXPECT_EQ(*byValue.params[0].p2, given);

  FormsInterface forms;
  Point2 moved(1, 2);
  FPParams byRef(1, TYPE_POINT2 | TYPE_BY_REF, &moved);
  EXPECT_EQ(forms.Invoke(fnMove, &byRef), FPS_OK);
  EXPECT_EQ(moved, Point2(2, 2));
}

}  // namespace
