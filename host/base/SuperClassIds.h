// Superclass ids of the host: the family a class belongs to. A class is
// known by the pair (superclass id, Class_ID); the host's class directory,
// scene files and message filters all key on these values.
#pragma once

#include "HostTypes.h"

// Scene graph.
constexpr SClass_ID BASENODE_CLASS_ID = 0x0001;
constexpr SClass_ID GEN_DERIVOB_CLASS_ID = 0x0002;

// Parameter blocks (the older form and version 2).
constexpr SClass_ID PARAMETER_BLOCK_CLASS_ID = 0x0008;
constexpr SClass_ID PARAMETER_BLOCK2_CLASS_ID = 0x0082;

// Objects.
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x0010;
constexpr SClass_ID CAMERA_CLASS_ID = 0x0020;
constexpr SClass_ID LIGHT_CLASS_ID = 0x0030;
constexpr SClass_ID SHAPE_CLASS_ID = 0x0040;
constexpr SClass_ID HELPER_CLASS_ID = 0x0050;
constexpr SClass_ID SYSTEM_CLASS_ID = 0x0060;

// The bare reference classes (also the family of the custom-attribute
// container).
constexpr SClass_ID REF_MAKER_CLASS_ID = 0x0100;
constexpr SClass_ID REF_TARGET_CLASS_ID = 0x0200;

// Modifiers and space warps.
constexpr SClass_ID OSM_CLASS_ID = 0x0810;
constexpr SClass_ID WSM_CLASS_ID = 0x0820;
constexpr SClass_ID WSM_OBJECT_CLASS_ID = 0x0830;

// Materials, maps, layers, custom attributes.
constexpr SClass_ID MATERIAL_CLASS_ID = 0x0C00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0x0C10;
// The parts a map is built of: its coordinates and its output.
constexpr SClass_ID UVGEN_CLASS_ID = 0x0C20;
constexpr SClass_ID TEXOUTPUT_CLASS_ID = 0x0C40;
constexpr SClass_ID LAYER_CLASS_ID = 0x1080;
constexpr SClass_ID CUST_ATTRIB_CLASS_ID = 0x1160;

// Controllers, by the value they animate.
constexpr SClass_ID CTRL_FLOAT_CLASS_ID = 0x9003;
constexpr SClass_ID CTRL_POINT3_CLASS_ID = 0x9005;
constexpr SClass_ID CTRL_MATRIX3_CLASS_ID = 0x9008;
constexpr SClass_ID CTRL_POSITION_CLASS_ID = 0x900B;
constexpr SClass_ID CTRL_ROTATION_CLASS_ID = 0x900C;
constexpr SClass_ID CTRL_SCALE_CLASS_ID = 0x900D;
constexpr SClass_ID CTRL_POINT4_CLASS_ID = 0x9012;
