// The automatic rollouts of parameter blocks in the command panel, recorded
// instead of shown. A class descriptor's BeginEditParams opens one rollout
// (a parameter map) for each of its block descriptions marked P_AUTO_UI,
// bound to the object's block of that description; EndEditParams closes the
// object's rollouts. A description's user dialog procedure receives the
// rollout's messages: WM_INITDIALOG when it is installed on an open rollout
// (or when a rollout opens with it), WM_COMMAND for clicks on the rollout's
// controls. A rollout owns its procedure: it calls the procedure's
// DeleteThis when the rollout closes or gets another procedure.
//
// A click on a control bound to a BOOL parameter (check box) toggles the
// parameter at the current time through the block (its accessor runs), a
// radio button sets its value; every click then reaches the procedure as
// WM_COMMAND with the control id in the low word and BN_CLICKED (0) in the
// high word.
#pragma once

#include <vector>

#include "DialogBox.h"
#include "ParamBlock2.h"

class IParamMap2;

constexpr WORD BN_CLICKED = 0;

inline WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16); }

class ParamMap2UserDlgProc {
 public:
  virtual ~ParamMap2UserDlgProc() = default;
  virtual INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual void DeleteThis() = 0;
};

class HOST_API IParamMap2 {
 public:
  IParamMap2(ParamBlockDesc2* desc, IParamBlock2* block);
  ~IParamMap2();  // deletes the procedure
  IParamMap2(const IParamMap2&) = delete;
  IParamMap2& operator=(const IParamMap2&) = delete;

  IParamBlock2* GetParamBlock() { return block_; }
  ParamBlockDesc2* GetDesc() { return desc_; }
  // The rollout's window (valid while it is open).
  HWND GetHWnd() { return static_cast<HWND>(this); }
  // The rollout's dialog template and its title's string id.
  int GetTemplate() const { return desc_ ? desc_->dlg_template : 0; }
  StringResID GetTitle() const { return desc_ ? desc_->title : 0; }
  ParamMap2UserDlgProc* GetUserDlgProc() { return proc_; }
  // Installs proc (the previous one is deleted) and sends it WM_INITDIALOG.
  void SetUserDlgProc(ParamMap2UserDlgProc* proc);
  // The user clicks a control of the rollout (see above).
  void ClickControl(int controlId);
  // The panel closes the rollout; while the rollout's procedure runs the
  // rollout and the procedure stay until it returns.
  void Close();

 private:
  ParamBlockDesc2* desc_;
  IParamBlock2* block_;
  ParamMap2UserDlgProc* proc_ = nullptr;
  int busy_ = 0;
  bool closed_ = false;
};

namespace host {

// The rollouts open in the command panel, in the order they opened.
HOST_API std::vector<IParamMap2*> OpenParamMaps();
// The open rollout of a block, or null.
HOST_API IParamMap2* FindParamMap(IParamBlock2* block);
// Closes every open rollout (the panel is cleared).
HOST_API void CloseAllParamMaps();

}  // namespace host
