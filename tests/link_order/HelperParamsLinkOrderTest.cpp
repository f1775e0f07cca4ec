// The helper's parameter-block description and the helper's class
// descriptor live in different files. This program links the description's
// file first (its static initialisers run first and its statics are
// destroyed last), the order in which a description built at namespace
// scope would register with a descriptor not built yet and unregister from
// one already destroyed. The descriptor must still know its description,
// a helper the host creates must get its block, and the process must end
// cleanly (the sanitizer build checks the exit).
#include <gtest/gtest.h>

#include "CreateInstance.h"
#include "ParamBlock2.h"
#include "ReferenceTarget.h"
#include "core/ClassDescriptors.h"
#include "engine/VantorelHelper.h"

namespace {

TEST(HelperParamsLinkOrder, DescriptorKnowsItsDescriptionWhicheverFileIsLinkedFirst) {
  ClassDesc2* cd = GetVantorelHelperDesc();
  ASSERT_EQ(cd->NumParamBlockDescs(), 1);
  EXPECT_EQ(cd->GetParamBlockDesc(0), GetVantorelHelperParamBlockDesc());
  EXPECT_EQ(GetVantorelHelperParamBlockDesc()->cd, cd);

  auto* helper = static_cast<ReferenceTarget*>(CreateInstance(HELPER_CLASS_ID, VANTORELHELPER_CLASS_ID));
  ASSERT_NE(helper, nullptr);
  auto* block = helper->GetParamBlockByID(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetDesc(), GetVantorelHelperParamBlockDesc());
  helper->MaybeAutoDelete();
}

}  // namespace
