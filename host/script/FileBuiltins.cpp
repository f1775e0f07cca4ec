// Script built-ins for files and folders, as the host's script offers them:
//
//   deleteFile "f"        deletes the file (anything but a folder; a
//                        symbolic link itself, not what it names); true
//                        when it was deleted
//   makeDir "d" [all:true]
//                        creates the folder, with all:true also the missing
//                        folders above it; true when the folder was made
//                        (false when it exists already, or its parent is
//                        missing and all: is not true)
//   renameFile "old" "new"
//                        renames or moves a file or folder; false when
//                        nothing is at old or something is at new already
//
// Paths are taken as given (a relative one from the process's working
// folder). A failure answers false and changes nothing; only an argument of
// the wrong kind is a script error.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "script/ScriptBuiltins.h"

namespace host {
namespace {

using K = ScriptValue::Kind;

[[noreturn]] void UnknownKeyword(const WStr& keyword, const WStr& what) {
  throw ScriptError(L"Unknown property", WStr(L"\"") + keyword + L"\" in " + what);
}

// A path argument: a string, as the file system takes it.
std::string PathArg(const ScriptCall& call, int i) { return call.StringArg(i).ToUTF8(); }

void RefuseKeywords(const ScriptCall& call, const wchar_t* allowed) {
  for (const auto& keyword : call.keywords)
    if (!allowed || !SameScriptName(keyword.first, allowed)) UnknownKeyword(keyword.first, call.name);
}

// Whether anything (a dangling symbolic link too) is at path.
bool Exists(const std::string& path) {
  struct stat info {};
  return !path.empty() && lstat(path.c_str(), &info) == 0;
}

ScriptValue DeleteFileFn(ScriptCall& call) {
  call.RequireArgs(1);
  RefuseKeywords(call, nullptr);
  const std::string path = PathArg(call, 0);
  struct stat info {};
  if (path.empty() || lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return ScriptValue::Bool(false);
  return ScriptValue::Bool(unlink(path.c_str()) == 0);
}

ScriptValue MakeDirFn(ScriptCall& call) {
  call.RequireArgs(1);
  RefuseKeywords(call, L"all");
  bool all = false;
  if (const ScriptValue* v = call.Keyword(L"all")) {
    if (v->kind() != K::Bool) throw ScriptError(L"Unable to convert", v->ToPrintString() + L" to type: Boolean");
    all = v->AsBool();
  }
  const std::string path = PathArg(call, 0);
  if (path.empty() || Exists(path)) return ScriptValue::Bool(false);
  std::error_code ec;
  const bool made = all ? std::filesystem::create_directories(path, ec) : std::filesystem::create_directory(path, ec);
  return ScriptValue::Bool(made && !ec);
}

ScriptValue RenameFileFn(ScriptCall& call) {
  call.RequireArgs(2);
  RefuseKeywords(call, nullptr);
  const std::string from = PathArg(call, 0);
  const std::string to = PathArg(call, 1);
  if (!Exists(from) || to.empty() || Exists(to)) return ScriptValue::Bool(false);
  return ScriptValue::Bool(std::rename(from.c_str(), to.c_str()) == 0);
}

[[maybe_unused]] const bool kRegistered = [] {
  RegisterScriptFunction(L"deleteFile", DeleteFileFn);
  RegisterScriptFunction(L"makeDir", MakeDirFn);
  RegisterScriptFunction(L"renameFile", RenameFileFn);
  return true;
}();

}  // namespace
}  // namespace host
