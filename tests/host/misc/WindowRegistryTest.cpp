/*
 * Tests the host's window registry through the Win32 calls it answers. The main window is active
 * when nothing else is open, and activation order decides what becomes active after a close.
 * FindWindowW matches titles and classes exactly, a destroyed handle is never valid again or
 * reused, and titles are cut to the buffer given. A reset keeps only the main window and restores
 * its title.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "WindowRegistry.h"

namespace {

class WindowRegistryTest : public HostFixture {};

// The buffer is prefilled with '#' and cut to the length GetWindowTextW returns. The room includes
// the terminator: room 255 gives 254 characters, and room 1 gives an empty title.
std::wstring TitleOf(HWND hwnd, int room = 256) {
  std::wstring buf(static_cast<size_t>(room), L'#');
  int n = GetWindowTextW(hwnd, buf.data(), room);
  return buf.substr(0, static_cast<size_t>(n));
}

TEST_F(WindowRegistryTest, MainWindowIsActiveWhenNothingElseIsOpen) {
  EXPECT_EQ(GetActiveWindow(), host::MainWindow());
  EXPECT_EQ(TitleOf(GetActiveWindow()), host::kMainWindowTitle);
  // The main window cannot be destroyed.
  EXPECT_FALSE(DestroyWindow(host::MainWindow()));
}

TEST_F(WindowRegistryTest, OpenedWindowBecomesActiveAndActivationOrderDecides) {
  HWND pv = host::OpenWindow(L"Particle View");
  HWND slate = host::OpenWindow(L"Slate Material Editor");
  EXPECT_EQ(GetActiveWindow(), slate);
  EXPECT_TRUE(host::ActivateWindow(pv));
  EXPECT_EQ(GetActiveWindow(), pv);
  EXPECT_TRUE(DestroyWindow(pv));
  // Closing the active window hands activation back to the window that was active before it.
  EXPECT_EQ(GetActiveWindow(), slate);
}

TEST_F(WindowRegistryTest, FindWindowMatchesTitleAndClassExactly) {
  HWND a = host::OpenWindow(L"Particle View", L"PVClass");
  EXPECT_EQ(FindWindowW(nullptr, L"Particle View"), a);
  EXPECT_EQ(FindWindowW(L"PVClass", nullptr), a);
  // The title comparison is case-sensitive, and when a class and a title are both given, both must
  // match.
  EXPECT_EQ(FindWindowW(nullptr, L"particle view"), nullptr);
  EXPECT_EQ(FindWindowW(L"Other", L"Particle View"), nullptr);
}

TEST_F(WindowRegistryTest, DestroyedHandleStaysInvalidAndIsNotReused) {
  HWND a = host::OpenWindow(L"Particle View");
  ASSERT_TRUE(DestroyWindow(a));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(DestroyWindow(a));
  EXPECT_EQ(GetWindowTextW(a, nullptr, 0), 0);
  HWND b = host::OpenWindow(L"Particle View");
  // A new window with the same title still gets a fresh handle, so the destroyed one stays
  // invalid.
  EXPECT_NE(a, b);
  EXPECT_FALSE(host::ActivateWindow(a));
}

TEST_F(WindowRegistryTest, TitleIsCutToTheRoomGiven) {
  HWND w = host::OpenWindow(std::wstring(300, L'x'));
  EXPECT_EQ(TitleOf(w, 255), std::wstring(254, L'x'));
  EXPECT_EQ(TitleOf(w, 1), L"");
}

TEST_F(WindowRegistryTest, ResetClosesEverythingButTheMainWindow) {
  host::OpenWindow(L"Particle View");
  host::SetWindowTitle(host::MainWindow(), L"scene.max - Vantorel Host");
  // The reset closes every opened window and puts the main window's default title back.
  host::ResetHostForTest();
  EXPECT_EQ(host::NumOpenWindows(), 1);
  EXPECT_EQ(TitleOf(host::MainWindow()), host::kMainWindowTitle);
}

}  // namespace
