// Where dialogs and their controls lie: dialog units at the user-interface
// scale, screen and client coordinates, moves and resizes, and the
// open-file dialog's own layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FileDialog.h"
#include "HostFixture.h"
#include "UIRecorder.h"
#include "UIScale.h"
#include "WindowGeometry.h"
#include "WindowRegistry.h"

namespace {

constexpr int kLabel = 40;

DialogTemplate Template(DWORD style, int x, int y) {
  DialogTemplate d;
  d.x = x;
  d.y = y;
  d.cx = 100;
  d.cy = 40;
  d.style = style;
  d.controls.push_back({kLabel, DialogControlKind::Static, L"label", 10, 8, 20, 12, 0});
  return d;
}

struct SizeSeen {
  int count = 0;
  WPARAM kind = 99;
  LPARAM size = 0;
};
SizeSeen g_size;

INT_PTR RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) {
    ++g_size.count;
    g_size.kind = wParam;
    g_size.size = lParam;
  }
  return 0;
}

class WindowGeometryTest : public HostFixture {};

TEST_F(WindowGeometryTest, DialogUnitsBecomePixelsAtTheScale) {
  // A horizontal unit is 1.5 pixels at 100 %, a vertical one too (6/4 and
  // 12/8), times the scale, truncated; the frame and caption scale with it.
  struct Case {
    float scale;
    RECT client, control, window;  // control and window on the screen
  };
  const Case cases[] = {
      {1.0f, {0, 0, 150, 60}, {178, 157, 208, 175}, {160, 120, 316, 208}},
      {1.5f, {0, 0, 225, 90}, {186, 175, 231, 202}, {160, 120, 393, 251}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(host::SetUIScaleFactor(c.scale));
    EXPECT_EQ(GetUIScaleFactor(), c.scale);
    const DialogTemplate t = Template(0, 0, 0);
    HWND dlg = CreateDialogIndirectParamW(nullptr, &t, nullptr, &RecordingProc, 0);
    RECT client, control, window;
    ASSERT_TRUE(GetClientRect(dlg, &client));
    ASSERT_TRUE(GetDlgItemRect(dlg, kLabel, &control));
    ASSERT_TRUE(GetWindowRect(dlg, &window));
    for (const auto& [got, want] : {std::pair{client, c.client}, {control, c.control}, {window, c.window}}) {
      EXPECT_EQ(got.left, want.left) << c.scale;
      EXPECT_EQ(got.top, want.top) << c.scale;
      EXPECT_EQ(got.right, want.right) << c.scale;
      EXPECT_EQ(got.bottom, want.bottom) << c.scale;
    }
    // From the screen to the dialog's client area: the control's template
    // place in pixels.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&control), 2);
    RECT units{10, 8, 30, 20};
    ASSERT_TRUE(MapDialogRect(dlg, &units));
    EXPECT_EQ(control.left, units.left);
    EXPECT_EQ(control.top, units.top);
    EXPECT_EQ(control.right, units.right);
    EXPECT_EQ(control.bottom, units.bottom);
    host::DestroyDialogWindow(dlg);
  }
  // The platform offers scales from 100 % to 500 %.
  EXPECT_FALSE(host::SetUIScaleFactor(0.5f));
  EXPECT_FALSE(host::SetUIScaleFactor(5.5f));
  EXPECT_FALSE(host::SetUIScaleFactor(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(GetUIScaleFactor(), 1.5f);
}

TEST_F(WindowGeometryTest, AChildLiesInItsParentsClientArea) {
  const DialogTemplate parentTemplate = Template(0, 0, 0);
  const DialogTemplate childTemplate = Template(WS_CHILD, 20, 8);
  HWND parent = CreateDialogIndirectParamW(nullptr, &parentTemplate, nullptr, &RecordingProc, 0);
  HWND child = CreateDialogIndirectParamW(nullptr, &childTemplate, parent, &RecordingProc, 0);
  RECT parentClient, childWindow;
  GetWindowRect(child, &childWindow);
  // The child has no frame: its window is its client area, 30 by 12
  // pixels into the parent's.
  POINT corner;
  MapWindowPoints(parent, nullptr, &corner, 1);
  EXPECT_EQ(childWindow.left, corner.x + 30);
  EXPECT_EQ(childWindow.top, corner.y + 12);
  GetClientRect(parent, &parentClient);
  EXPECT_EQ(childWindow.right - childWindow.left, parentClient.right);
  POINT p{1, 2};
  const int shift = MapWindowPoints(child, parent, &p, 1);
  EXPECT_EQ(p.x, 31);
  EXPECT_EQ(p.y, 14);
  EXPECT_EQ(shift, 30 | (12 << 16));
  // A stale handle maps nothing.
  host::DestroyDialogWindow(child);
  EXPECT_EQ(MapWindowPoints(child, parent, &p, 1), 0);
  EXPECT_EQ(p.x, 31);
  EXPECT_FALSE(GetWindowRect(child, &childWindow));
  host::DestroyDialogWindow(parent);
}

TEST_F(WindowGeometryTest, ControlsMoveAndDialogsResize) {
  const DialogTemplate t = Template(0, 0, 0);
  HWND dlg = CreateDialogIndirectParamW(nullptr, &t, nullptr, &RecordingProc, 0);
  ASSERT_TRUE(MoveDlgItem(dlg, kLabel, 5, 6, 70, 8));
  EXPECT_FALSE(MoveDlgItem(dlg, kLabel + 1, 5, 6, 70, 8));
  RECT r;
  GetDlgItemRect(dlg, kLabel, &r);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right, 75);
  EXPECT_EQ(r.bottom, 14);
  EXPECT_EQ(host::DialogLayoutText(dlg, nullptr), WStr(L"40 5,6,75,14\n"));
  ShowDlgItem(dlg, kLabel, FALSE);
  EXPECT_EQ(host::DialogLayoutText(dlg, nullptr), WStr(L"40 5,6,75,14 hidden\n"))
      << host::DialogLayoutText(dlg, nullptr).ToUTF8();

  g_size = SizeSeen{};
  ASSERT_TRUE(host::ResizeDialog(dlg, 300, 200));
  EXPECT_EQ(g_size.count, 1);
  EXPECT_EQ(g_size.kind, SIZE_RESTORED);
  EXPECT_EQ(g_size.size, MAKELPARAM(300, 200));
  GetClientRect(dlg, &r);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  EXPECT_FALSE(host::ResizeDialog(dlg, -1, 200));
  EXPECT_EQ(g_size.count, 1);
  host::DestroyDialogWindow(dlg);
  EXPECT_FALSE(host::ResizeDialog(dlg, 300, 200));
}

// The open-file dialog with a caller's template whose placeholder stands
// 20 units down: the hook notes the sizes it is given and scales the
// toolbar.
struct FileDialogSeen {
  std::vector<LPARAM> sizes;
  BOOL scaled = FALSE;
  BOOL scaledAgain = FALSE;
};
FileDialogSeen g_file;

UINT_PTR LayoutHook(HWND hDlg, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_SIZE) g_file.sizes.push_back(lParam);
  if (message == WM_INITDIALOG) {
    g_file.scaled = ScaleOpenFileDialogToolbar(hDlg);
    g_file.scaledAgain = ScaleOpenFileDialogToolbar(hDlg);
  }
  return 0;
}

DialogTemplate PlaceholderTemplate() {
  DialogTemplate d;
  d.id = 88;
  d.cx = 283;
  d.cy = 129;
  d.style = WS_CHILD;
  d.controls.push_back({kFileDialogPlaceholder, DialogControlKind::Static, WStr(), 0, 20, 274, 109, 0});
  return d;
}

// The lines of a recorded layout for the controls given.
RECT LayoutPlace(const WStr& layout, int id) {
  const std::wstring text = L"\n" + layout.str();
  const std::wstring key = L"\n" + std::to_wstring(id) + L" ";
  const size_t at = text.find(key);
  RECT r{-1, -1, -1, -1};
  if (at == std::wstring::npos) return r;
  std::swscanf(text.c_str() + at + key.size(), L"%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

TEST_F(WindowGeometryTest, TheOpenFileDialogLaysOutAndFollowsAResize) {
  const DialogTemplate hookTemplate = PlaceholderTemplate();
  OpenFileDialog dialog;
  dialog.templateId = hookTemplate.id;
  dialog.hookTemplate = &hookTemplate;
  dialog.hook = &LayoutHook;
  std::vector<WStr> result;
  struct Case {
    float scale;
    bool resize;
    RECT ok, fileList, toolbar;
    std::vector<LPARAM> sizes;  // the child's
    const MCHAR* client;
  };
  // At 100 % the standard part's controls stand 30 pixels down (the
  // placeholder's 20 units); the toolbar keeps its right edge.
  const Case cases[] = {
      {1.0f, false, {330, 141, 405, 162}, {72, 60, 405, 135}, {313, 36, 405, 58}, {MAKELPARAM(424, 193)},
       L"client 424,193\n"},
      {1.5f, false, {495, 211, 607, 243}, {108, 90, 607, 202}, {469, 54, 607, 87}, {MAKELPARAM(636, 290)},
       L"client 636,290\n"},
      // Resized by 100 × 50: OK follows the corner, the file list grows,
      // the child is sized again.
      {1.0f, true, {430, 191, 505, 212}, {72, 60, 505, 185}, {413, 36, 505, 58},
       {MAKELPARAM(424, 193), MAKELPARAM(524, 243)}, L"client 524,243\n"},
  };
  for (const Case& c : cases) {
    host::SetUIScaleFactor(c.scale);
    host::ClearUIRecorder();
    g_file = FileDialogSeen{};
    if (c.resize) {
      host::QueueDialogResize(10, 10);  // not below the size it opened with
      host::QueueDialogResize(524, 243);
    }
    EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
    EXPECT_TRUE(g_file.scaled);
    EXPECT_TRUE(g_file.scaledAgain);
    ASSERT_EQ(host::RecordedUIEvents().size(), 1u);
    const WStr& layout = host::RecordedUIEvents()[0].layout;
    EXPECT_EQ(layout.str().rfind(c.client, 0), 0u) << layout.ToUTF8();
    for (const auto& [id, want] : {std::pair{IDOK, c.ok}, {kFileDialogFileList, c.fileList},
                                   {kFileDialogToolbar, c.toolbar}}) {
      const RECT got = LayoutPlace(layout, id);
      EXPECT_EQ(got.left, want.left) << id << " at " << c.scale;
      EXPECT_EQ(got.top, want.top) << id << " at " << c.scale;
      EXPECT_EQ(got.right, want.right) << id << " at " << c.scale;
      EXPECT_EQ(got.bottom, want.bottom) << id << " at " << c.scale;
    }
    std::vector<LPARAM> sizes = c.sizes;
    if (c.resize) sizes.insert(sizes.begin() + 1, sizes.front());
    EXPECT_EQ(g_file.sizes, sizes) << c.scale;
  }
  // Only an open-file dialog has that toolbar.
  EXPECT_FALSE(ScaleOpenFileDialogToolbar(host::MainWindow()));
}

}  // namespace
