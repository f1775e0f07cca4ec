// Test reset of the host. Each reset makes its own temporary folder (the
// INI file lives there) and removes the one before, so tests running in
// parallel processes never share a file.
#include "HostReset.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "Hold.h"
#include "IniFile.h"
#include "MAXException.h"
#include "MaxScript.h"
#include "Notify.h"
#include "PostedMessages.h"
#include "UIRecorder.h"
#include "UIScale.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
  std::string path;
  ~TempFolder() { Remove(); }
  void Remove() {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
    path.clear();
  }
};

struct ResetState {
  std::vector<std::pair<int, std::function<void()>>> hooks;
  int nextId = 1;
  TempFolder temp;
};

ResetState& RS() {
  static ResetState s;
  return s;
}

std::string MakeTempFolder() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string templ = (base / "vantorel-host-XXXXXX").string();
  if (!mkdtemp(templ.data())) return std::string();
  return templ;
}

}  // namespace

void ResetHostForTest() {
  ResetState& s = RS();
  theHold.Reset();
  // First, so no script of the test before runs from the reset's own
  // notifications.
  ClearScriptCallbacks();
  auto hooks = s.hooks;  // a hook may add or remove hooks
  for (auto& [id, hook] : hooks) hook();
  theHold.Reset();
  ClearScriptLog();
  ClearListener();
  ResetScriptGlobals();
  ClearUIRecorder();
  ClearPostedMessages();
  SetQuietMode(false);
  SetUIScaleFactor(1.0f);

  s.temp.Remove();
  s.temp.path = MakeTempFolder();
  // Never fall back to the user's own INI file.
  if (s.temp.path.empty()) throw MAXException(L"The host cannot make a temporary folder for its INI file.", 0);
  SetIniFilePath((fs::path(s.temp.path) / "3dsmax.ini").string());

  RestoreNotificationState();
}

int AddResetHook(std::function<void()> hook) {
  ResetState& s = RS();
  int id = s.nextId++;
  s.hooks.emplace_back(id, std::move(hook));
  return id;
}

void RemoveResetHook(int id) {
  auto& hooks = RS().hooks;
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (it->first == id) {
      hooks.erase(it);
      return;
    }
  }
}

std::string TestTempFolder() { return RS().temp.path; }

}  // namespace host
