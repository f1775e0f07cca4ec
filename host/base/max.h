// Umbrella header for plug-in code: everything the host's SDK offers.
#pragma once

#include "ClassDesc.h"
#include "FunctionPublishing.h"
#include "Geometry.h"
#include "Hold.h"
#include "HostTypes.h"
#include "MAXException.h"
#include "MaxScript.h"
#include "Notify.h"
#include "PluginLoader.h"
#include "SceneIO.h"
#include "Tab.h"
#include "UIRecorder.h"
#include "WStr.h"
