// The core interface as the command panel hands it to the objects whose
// parameters it shows (BeginEditParams / EndEditParams). The host's one
// core interface is an IObjParam.
#pragma once

#include "Interface.h"

class HOST_API IObjParam : public Interface {};

// The core interface as an IObjParam.
HOST_API IObjParam* GetCOREObjParam();
