// Slots that work with one kind of target: offered another kind, a slot
// keeps what it held, ReplaceReference answers REF_FAIL, and the offered
// target does not become a dependent. A slot holds exactly what
// GetReference answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../objects/MessageListener.h"
#include "Control.h"
#include "CreateInstance.h"
#include "DerivedObject.h"
#include "HostFixture.h"
#include "Interface.h"
#include "LayerController.h"
#include "Mtl.h"
#include "StdObjects.h"

namespace {

// Each helper below creates an instance from a superclass and class ID pair and returns what
// `loose` gives back for it. Every call makes a new instance, so each case and each offer in a
// case works on objects of its own.
class SlotKind : public HostFixture {
 protected:
  template <class T>
  T* Make(SClass_ID sc, Class_ID cid) {
    // The creation result is seen as an Animatable and then cast down with dynamic_cast, so an
    // instance that is not a T arrives at `loose` as nullptr.
    return loose(dynamic_cast<T*>(static_cast<Animatable*>(CreateInstance(sc, cid))));
  }
  Control* Float() { return Make<Control>(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID); }
  Control* Position() { return Make<Control>(CTRL_POSITION_CLASS_ID, POSITION_CONTROL_CLASS_ID); }
  Control* Scale() { return Make<Control>(CTRL_SCALE_CLASS_ID, SCALE_CONTROL_CLASS_ID); }
  Control* Prs() { return Make<Control>(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID); }
  Control* LookAt() { return Make<Control>(CTRL_MATRIX3_CLASS_ID, LOOKAT_CONTROL_CLASS_ID); }
  Object* Box() { return Make<Object>(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID); }

  // One case of the table: `maker` builds the object that owns the slot, `slot` is the reference
  // index, `wrong` builds a target of another kind and `right` builds one the slot takes.
  // Factories are stored instead of objects so that Check builds each one in order: maker first,
  // then wrong, then right.
  struct Offer {
    std::string name;
    std::function<ReferenceMaker*()> maker;
    int slot;
    std::function<ReferenceTarget*()> wrong;
    std::function<ReferenceTarget*()> right;
  };

  // The slot is read before the wrong offer so the refusal can be shown to leave it unchanged.
  // FindRef answering -1 shows the refused target sits in no slot of the maker. The later accepted
  // offer of `right` shows the same slot can be replaced, so the REF_FAIL came from the kind of
  // target. If ASSERT_NE fails, it leaves only Check, and the loop goes on with the next offer.
  void Check(const Offer& o) {
    ReferenceMaker* maker = o.maker();
    ASSERT_NE(maker, nullptr) << o.name;
    ReferenceTarget* before = maker->GetReference(o.slot);
    ReferenceTarget* wrong = o.wrong();
    EXPECT_EQ(maker->ReplaceReference(o.slot, wrong), REF_FAIL) << o.name;
    EXPECT_EQ(maker->GetReference(o.slot), before) << o.name;
    EXPECT_EQ(maker->FindRef(wrong), -1) << o.name;
    ReferenceTarget* right = o.right();
    EXPECT_EQ(maker->ReplaceReference(o.slot, right), REF_SUCCEED) << o.name;
    EXPECT_EQ(maker->GetReference(o.slot), right) << o.name;
  }

  objtest::Loose loose;
};

TEST_F(SlotKind, ControllerSlotsTakeOnlyTheirValueType) {
  // Each call makes a new FloatLayerControl, so the two layer cases do not share one.
  auto layers = [this] { return loose(new FloatLayerControl(false)); };
  std::vector<Offer> offers = {
      {"LayerWeightTakesNoTransform", layers, 0, [&] { return Prs(); }, [&] { return Float(); }},
      {"LayerTrackTakesNoPosition", layers, 1, [&] { return Position(); }, [&] { return Float(); }},
      {"PrsPositionTakesNoFloat", [&] { return Prs(); }, 0, [&] { return Float(); }, [&] { return Position(); }},
      {"PrsScaleTakesNoTransform", [&] { return Prs(); }, 2, [&] { return Prs(); }, [&] { return Scale(); }},
      {"LookAtRollTakesNoPosition", [&] { return LookAt(); }, 2, [&] { return Position(); }, [&] { return Float(); }},
      {"LookAtPositionTakesNoFloat", [&] { return LookAt(); }, 1, [&] { return Float(); }, [&] { return Position(); }},
      {"LookAtScaleTakesNoFloat", [&] { return LookAt(); }, 3, [&] { return Float(); }, [&] { return Scale(); }},
      {"LookAtTargetTakesNoObject", [&] { return LookAt(); }, 0, [&] { return Box(); },
       [&] { return GetCOREInterface()->CreateObjectNode(Box(), L"Goal"); }},
  };
  // Each offer runs on its own objects, and its failures carry its name.
  for (const Offer& o : offers) Check(o);
}

TEST_F(SlotKind, NodeAndStackSlotsTakeOnlyTheirKind) {
  // Each call wraps a new box in a new node, and `derived` wraps a new box in a new derived
  // object.
  auto node = [&] { return GetCOREInterface()->CreateObjectNode(Box(), L"N"); };
  auto derived = [&] { return loose(CreateDerivedObject(Box())); };
  std::vector<Offer> offers = {
      {"NodeTransformTakesNoFloat", node, NODE_REF_TM, [&] { return Float(); }, [&] { return Prs(); }},
      {"NodeVisibilityTakesNoTransform", node, NODE_REF_VISIBILITY, [&] { return Prs(); }, [&] { return Float(); }},
      {"NodeObjectTakesNoController", node, NODE_REF_OBJECT, [&] { return Prs(); }, [&] { return Box(); }},
      {"NodeMaterialTakesNoObject", node, NODE_REF_MATERIAL, [&] { return Box(); },
       [&] { return loose(NewDefaultStdMat(L"M")); }},
      {"DerivedObjectTakesNoController", derived, 0, [&] { return Float(); }, [&] { return Box(); }},
  };
  for (const Offer& o : offers) Check(o);
  // A modifier slot takes an application of its own stack's space, never
  // the modifier itself nor an object.
  IDerivedObject* d = derived();
  auto* bend = Make<Modifier>(OSM_CLASS_ID, BENDOSM_CLASS_ID);
  d->AddModifier(bend);
  // Reference 1 is read only after AddModifier has put the bend on the stack, and the test needs
  // it to hold something to compare against.
  ReferenceTarget* app = d->GetReference(1);
  ASSERT_NE(app, nullptr);
  // Two wrong offers are made in turn: the bend modifier itself and a new box. After each refusal,
  // slot 1 still holds `app` and the stack's first modifier is still the bend.
  for (ReferenceTarget* wrong : {static_cast<ReferenceTarget*>(bend), static_cast<ReferenceTarget*>(Box())}) {
    EXPECT_EQ(d->ReplaceReference(1, wrong), REF_FAIL);
    EXPECT_EQ(d->GetReference(1), app);
    EXPECT_EQ(d->GetModifier(0), bend);
  }
  IDerivedObject* world = loose(CreateWSDerivedObject(Box()));
  world->AddModifier(Make<Modifier>(OSM_CLASS_ID, BENDOSM_CLASS_ID));
  // `app` comes from the stack made by CreateDerivedObject, and this world-space stack refuses it
  // in its own slot 1.
  EXPECT_EQ(world->ReplaceReference(1, app), REF_FAIL);
}

}  // namespace
