// The registry of the plug-in's 53 classes in the order LibClassDesc hands
// them out: each class's name (literal and string-table id), superclass id
// and class id. The ids are a file format: scene files store them and the
// host finds the class again by them, so none of them may ever change.
// The table itself needs every class of every layer, so it is defined with
// the module's composition (module/ClassRegistry.cpp); the rows' shape and
// the superclass ids stay here for the layers that read them.
#pragma once

#include "ClassDesc.h"

constexpr int VANTOREL_NUM_CLASSES = 53;

// The plug-in's own superclass ids: the reference records, and RefAnim with
// every kind.
constexpr SClass_ID REFBASE_SUPER_CLASS_ID = 0x8663dfa6;
constexpr SClass_ID REFANIM_SUPERCLASS_ID = 0x8663dfa8;

// Makes a new object of the class, owned by the caller; loading is TRUE
// while the host's scene loader creates it. The pointer handed back is the
// object's Animatable base, as the host reads it.
using ClassCreator = void* (*)(BOOL loading);

struct ClassRegistryRow {
  const MCHAR* name;  // the non-localized class name
  int nameStringId;   // the class name in the string table
  SClass_ID superClassID;
  Class_ID classID;
  // Null while the class is not part of the plug-in yet; its descriptor's
  // Create then answers null.
  ClassCreator create;
};

// The row of a class index; index must be below VANTOREL_NUM_CLASSES.
const ClassRegistryRow& GetClassRegistryRow(int index);

// The descriptor of a class index, or null for any index outside 0..52
// (compared as an unsigned number, so negative ones are outside as well).
ClassDesc2* GetRegistryClassDesc(int index);
