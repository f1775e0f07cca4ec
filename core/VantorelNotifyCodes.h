// The plug-in's own broadcast notification codes, sent through the host
// around its loads, unloads and bracketed operations (call parameter: the
// helper for load and unload, none for the operation bracket).
#pragma once

constexpr int NOTIFY_VT_UNLOAD_BEGIN = 0xDFA2;
constexpr int NOTIFY_VT_UNLOAD_END = 0xDFA3;
constexpr int NOTIFY_VT_LOAD_BEGIN = 0xDFA4;
constexpr int NOTIFY_VT_LOAD_END = 0xDFA5;
constexpr int NOTIFY_VT_OPERATION_BEGIN = 0xDFA6;
constexpr int NOTIFY_VT_OPERATION_END = 0xDFA7;
