// The dialog base over the headless window layer: creation, the dialog procedure's routing, the
// modal loop and its results, and controls from the template.
#include "base/qv_dlg.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "platform/system/headless.h"
#include "platform/system/message_box.h"
#include "platform/window/dialog.h"

namespace {

constexpr int kListId = 1001;
constexpr uint32_t kListDoubleClick = 2;
constexpr uint32_t kListSelectionChange = 1;

constexpr std::array kControls{
    plat::DialogControl{kListId, plat::DialogControlKind::kListBox, {8, 8, 248, 168}, ""},
    plat::DialogControl{plat::kIdOk, plat::DialogControlKind::kDefaultButton, {40, 176, 120, 200}, "OK"},
    plat::DialogControl{plat::kIdCancel, plat::DialogControlKind::kButton, {136, 176, 216, 200}, "Cancel"},
};
constexpr plat::DialogTemplate kTemplate{"Pick a scene", 256, 208, kControls};

uintptr_t Command(int id, uint32_t code) {
  return static_cast<uintptr_t>(id) | static_cast<uintptr_t>(code) << 16;
}

// Records what reaches its handlers; may post messages to itself from OnInitDialog, so that a
// modal loop has something to run on.
class TestDlg : public CQVDlg {
 public:
  intptr_t OnInitDialog() override {
    init_window = GetSafeHwnd();
    init_user_data = plat::GetWindowUserData(GetSafeHwnd());
    init_visible = plat::IsWindowVisible(GetSafeHwnd());
    for (auto [message, wparam] : to_post) PostMessage(message, wparam, 0);
    if (end_in_init) EndDialog(7);
    return CQVDlg::OnInitDialog();
  }
  intptr_t OnCommand(int id, int notification, plat::WindowHandle control) override {
    commands.emplace_back(id, notification, control);
    return CQVDlg::OnCommand(id, notification, control);
  }
  void OnOK() override {
    ++oks;
    CQVDlg::OnOK();
  }
  void OnCancel() override {
    ++cancels;
    CQVDlg::OnCancel();
  }

  std::vector<std::pair<uint32_t, uintptr_t>> to_post;
  bool end_in_init = false;
  plat::WindowHandle init_window = 0;
  void* init_user_data = nullptr;
  bool init_visible = true;
  std::vector<std::tuple<int, int, plat::WindowHandle>> commands;
  int oks = 0, cancels = 0;
};

void DispatchAll() {
  plat::WindowMessage m;
  while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
}

class DialogBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetHeadless(true); }
};

}  // namespace

TEST_F(DialogBaseTest, CreationIsRefusedWithoutATemplateOrWithAWindowAlreadyBound) {
  TestDlg dlg;
  EXPECT_EQ(dlg.CreateModeless(0, nullptr, 0), 0u);
  EXPECT_EQ(dlg.DoModal(0, nullptr, 0), -1);
  EXPECT_EQ(dlg.init_window, 0u);
  EXPECT_EQ(dlg.GetDlgItem(kListId), 0u);
  EXPECT_FALSE(dlg.EndDialog(1));

  const plat::WindowHandle h = dlg.CreateModeless(0, &kTemplate, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dlg.CreateModeless(0, &kTemplate, 0), 0u);
  EXPECT_EQ(dlg.DoModal(0, &kTemplate, 0), -1);  // would otherwise rebind the object mid-dialog
  EXPECT_EQ(dlg.GetSafeHwnd(), h);
  EXPECT_TRUE(plat::IsWindow(h));
  EXPECT_TRUE(dlg.DestroyWindow());
}

TEST_F(DialogBaseTest, InitDialogBindsTheObjectBeforeTheDialogIsShown) {
  TestDlg dlg;
  const plat::WindowHandle h = dlg.CreateModeless(0, &kTemplate, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dlg.init_window, h);
  EXPECT_EQ(dlg.init_user_data, &dlg);
  EXPECT_FALSE(dlg.init_visible);
  EXPECT_TRUE(plat::IsWindowVisible(h));
  EXPECT_EQ(plat::GetWindowTitle(h), "Pick a scene");
  plat::Rect client;
  ASSERT_TRUE(dlg.GetClientRect(&client));
  EXPECT_EQ(client, (plat::Rect{0, 0, 256, 208}));
  // OnInitDialog answered 1: the first control has the focus.
  EXPECT_EQ(plat::GetFocus(), dlg.GetDlgItem(kListId));
  dlg.DestroyWindow();
}

TEST_F(DialogBaseTest, GetDlgItemFindsControlsFromTheTemplate) {
  TestDlg dlg;
  const plat::WindowHandle h = dlg.CreateModeless(0, &kTemplate, 0);
  ASSERT_NE(h, 0u);
  for (const plat::DialogControl& c : kControls) {
    SCOPED_TRACE(c.id);
    const plat::WindowHandle item = dlg.GetDlgItem(c.id);
    ASSERT_NE(item, 0u);
    EXPECT_NE(item, h);
    EXPECT_EQ(plat::GetWindowId(item), c.id);
    EXPECT_EQ(plat::GetParentWindow(item), h);
    EXPECT_EQ(plat::GetWindowTitle(item), c.text);
    EXPECT_TRUE(plat::IsWindowVisible(item));
    // Placed in the dialog's client area, and following the dialog when it moves.
    plat::Point origin{};
    ASSERT_TRUE(dlg.ClientToScreen(&origin));
    plat::Rect r;
    ASSERT_TRUE(plat::GetWindowRect(item, &r));
    EXPECT_EQ(r, (plat::Rect{origin.x + c.rect.left, origin.y + c.rect.top, origin.x + c.rect.right,
                             origin.y + c.rect.bottom}));
  }
  EXPECT_EQ(dlg.GetDlgItem(999), 0u);

  plat::Rect before, after, outer;
  ASSERT_TRUE(plat::GetWindowRect(dlg.GetDlgItem(plat::kIdOk), &before));
  ASSERT_TRUE(dlg.GetWindowRect(&outer));
  ASSERT_TRUE(dlg.MoveWindow(outer.left + 50, outer.top + 30, outer.Width(), outer.Height(), false));
  ASSERT_TRUE(plat::GetWindowRect(dlg.GetDlgItem(plat::kIdOk), &after));
  EXPECT_EQ(after.left - before.left, 50);
  EXPECT_EQ(after.top - before.top, 30);

  // The controls go with the dialog, and the object is free again.
  const plat::WindowHandle ok = dlg.GetDlgItem(plat::kIdOk);
  ASSERT_TRUE(dlg.DestroyWindow());
  EXPECT_FALSE(plat::IsWindow(ok));
  EXPECT_EQ(dlg.GetSafeHwnd(), 0u);
  EXPECT_EQ(dlg.GetDlgItem(plat::kIdOk), 0u);
  EXPECT_NE(dlg.CreateModeless(0, &kTemplate, 0), 0u);
  dlg.DestroyWindow();
}

TEST_F(DialogBaseTest, CommandsAreRoutedByIdAndNotificationCode) {
  TestDlg dlg;
  const plat::WindowHandle h = dlg.CreateModeless(0, &kTemplate, 0);
  ASSERT_NE(h, 0u);
  const plat::WindowHandle list = dlg.GetDlgItem(kListId);
  // Other ids reach OnCommand with their code and control, and are left unhandled.
  EXPECT_EQ(plat::SendMessage(h, plat::kMsgCommand, Command(kListId, kListDoubleClick), list), 0);
  ASSERT_EQ(dlg.commands.size(), 1u);
  EXPECT_EQ(dlg.commands[0], std::make_tuple(kListId, static_cast<int>(kListDoubleClick), list));
  EXPECT_EQ(dlg.oks + dlg.cancels, 0);
  // Messages other than commands and initialisation are not the dialog's.
  EXPECT_EQ(dlg.DialogProc(plat::kMsgPaint, 0, 0), 0);
  EXPECT_EQ(dlg.commands.size(), 1u);

  // A modeless dialog ended by OK is hidden, not destroyed.
  const plat::WindowHandle ok = dlg.GetDlgItem(plat::kIdOk);
  EXPECT_EQ(plat::SendMessage(h, plat::kMsgCommand, Command(plat::kIdOk, plat::kButtonClicked), ok), 1);
  EXPECT_EQ(dlg.oks, 1);
  EXPECT_EQ(dlg.commands.back(), std::make_tuple(plat::kIdOk, 0, ok));
  EXPECT_TRUE(plat::IsWindow(h));
  EXPECT_FALSE(plat::IsWindowVisible(h));
  EXPECT_EQ(plat::SendMessage(h, plat::kMsgCommand, Command(plat::kIdCancel, plat::kButtonClicked), 0), 1);
  EXPECT_EQ(dlg.cancels, 1);
  dlg.DestroyWindow();
  DispatchAll();
}

TEST_F(DialogBaseTest, DoModalAnswersHowTheDialogEnded) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uintptr_t>> posted;
    intptr_t result;
    int oks, cancels;
  };
  const std::vector<Case> cases = {
      {"ok", {{plat::kMsgCommand, Command(plat::kIdOk, plat::kButtonClicked)}}, 1, 1, 0},
      {"cancel", {{plat::kMsgCommand, Command(plat::kIdCancel, plat::kButtonClicked)}}, 2, 0, 1},
      {"close presses cancel", {{plat::kMsgClose, 0}}, 2, 0, 1},
      {"a double-click on a line presses the default button",
       {{plat::kMsgCommand, Command(kListId, kListDoubleClick)}},
       1,
       1,
       0},
      {"other ids keep it open",
       {{plat::kMsgCommand, Command(kListId, kListSelectionChange)},
        {plat::kMsgCommand, Command(plat::kIdOk, plat::kButtonClicked)}},
       1,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDlg dlg;
    dlg.to_post = c.posted;
    EXPECT_EQ(dlg.DoModal(0, &kTemplate, 0), c.result);
    EXPECT_EQ(dlg.oks, c.oks);
    EXPECT_EQ(dlg.cancels, c.cancels);
    // The dialog and its controls are gone; the object is unbound.
    EXPECT_NE(dlg.init_window, 0u);
    EXPECT_FALSE(plat::IsWindow(dlg.init_window));
    EXPECT_EQ(dlg.GetSafeHwnd(), 0u);
    DispatchAll();  // what is left is for windows that are gone
  }
}

TEST_F(DialogBaseTest, ModalEndsWhenEndedEarlyDestroyedOrQuit) {
  {
    SCOPED_TRACE("ended in OnInitDialog");
    TestDlg dlg;
    dlg.end_in_init = true;
    EXPECT_EQ(dlg.DoModal(0, &kTemplate, 0), 7);
    EXPECT_FALSE(plat::IsWindow(dlg.init_window));
  }
  {
    SCOPED_TRACE("quit");
    TestDlg dlg;
    plat::PostQuitMessage(3);
    EXPECT_EQ(dlg.DoModal(0, &kTemplate, 0), 0);
    EXPECT_FALSE(plat::IsWindow(dlg.init_window));
    // The quit stays for the caller's own loop.
    plat::WindowMessage m;
    bool quit = false;
    while (!quit && plat::PeekMessage(&m, true)) quit = m.message == plat::kMsgQuit;
    ASSERT_TRUE(quit);
    EXPECT_EQ(m.wparam, 3u);
  }
  {
    SCOPED_TRACE("destroyed without an end");
    // A handler destroys the window instead of ending the dialog.
    struct Destroyer : TestDlg {
      intptr_t OnCommand(int id, int code, plat::WindowHandle control) override {
        if (id == kListId) DestroyWindow();
        return TestDlg::OnCommand(id, code, control);
      }
    } destroyer;
    destroyer.to_post = {{plat::kMsgCommand, Command(kListId, 0)}};
    EXPECT_EQ(destroyer.DoModal(0, &kTemplate, 0), 0);
    EXPECT_FALSE(plat::IsWindow(destroyer.init_window));
  }
}

TEST_F(DialogBaseTest, ModalDialogIsCentredOnItsParent) {
  TestDlg parent;
  const plat::WindowHandle p = parent.CreateModeless(0, &kTemplate, 0);
  ASSERT_NE(p, 0u);
  ASSERT_TRUE(parent.MoveWindow(100, 100, 600, 500, false));

  struct Probe : TestDlg {
    intptr_t OnInitDialog() override {
      GetWindowRect(&rect);
      return TestDlg::OnInitDialog();
    }
    plat::Rect rect;
  } child;
  child.to_post = {{plat::kMsgCommand, Command(plat::kIdCancel, plat::kButtonClicked)}};
  EXPECT_EQ(child.DoModal(0, &kTemplate, p), 2);
  EXPECT_NEAR(child.rect.left + child.rect.Width() / 2, 100 + 600 / 2, 1);
  EXPECT_NEAR(child.rect.top + child.rect.Height() / 2, 100 + 500 / 2, 1);
  EXPECT_TRUE(plat::IsWindow(p));
  parent.DestroyWindow();
}

// While a modal dialog runs its parent is disabled and inactive; afterwards it is enabled and
// active again.
TEST_F(DialogBaseTest, ModalDialogDisablesItsParentUntilItEnds) {
  TestDlg parent;
  const plat::WindowHandle p = parent.CreateModeless(0, &kTemplate, 0);
  ASSERT_NE(p, 0u);
  plat::SetActiveWindow(p);
  struct Probe : TestDlg {
    intptr_t OnCommand(int id, int code, plat::WindowHandle control) override {
      parent_enabled = plat::IsWindowEnabled(owner);
      parent_active = plat::GetActiveWindow() == owner;
      return TestDlg::OnCommand(id, code, control);
    }
    plat::WindowHandle owner = 0;
    bool parent_enabled = true, parent_active = true;
  } child;
  child.owner = p;
  child.to_post = {{plat::kMsgCommand, Command(plat::kIdOk, plat::kButtonClicked)}};
  EXPECT_EQ(child.DoModal(0, &kTemplate, p), 1);
  EXPECT_FALSE(child.parent_enabled);
  EXPECT_FALSE(child.parent_active);
  EXPECT_TRUE(plat::IsWindowEnabled(p));
  EXPECT_EQ(plat::GetActiveWindow(), p);
  parent.DestroyWindow();
  DispatchAll();
}

// The list box's scroll bar, 16 pixels wide inside its two-pixel frame on the right: a click in
// the track below the thumb pages, dragging the thumb to the bottom shows the last lines, and
// clicks on the bar select nothing.
TEST_F(DialogBaseTest, ListScrollBarPagesAndDrags) {
  TestDlg dlg;
  ASSERT_NE(dlg.CreateModeless(0, &kTemplate, 0), 0u);
  const plat::WindowHandle list = dlg.GetDlgItem(kListId);
  for (int n = 0; n < 40; ++n) plat::SendMessage(list, plat::kMsgLbAddString, 0, reinterpret_cast<intptr_t>("line"));
  // 160 pixels high: 9 lines fit inside the frame.
  auto at = [](int x, int y) {
    return static_cast<intptr_t>(static_cast<uintptr_t>(y) << 16 | static_cast<uintptr_t>(x));
  };
  constexpr int kBarX = 240 - 2 - 8;
  auto top = [&] { return plat::SendMessage(list, plat::kMsgLbGetTopIndex, 0, 0); };
  plat::SendMessage(list, plat::kMsgLButtonDown, 1, at(kBarX, 150));
  plat::SendMessage(list, plat::kMsgLButtonUp, 0, at(kBarX, 150));
  EXPECT_EQ(top(), 8);
  // The thumb (its height 156 * 9 / 40 = 35) now starts 8 / 31 of the way down the track.
  const int thumb_top = 2 + (156 - 35) * 8 / 31;
  plat::SendMessage(list, plat::kMsgLButtonDown, 1, at(kBarX, thumb_top + 5));
  EXPECT_EQ(top(), 8) << "taking the thumb moves nothing";
  plat::SendMessage(list, plat::kMsgMouseMove, 1, at(kBarX, 500));
  EXPECT_EQ(top(), 31);
  plat::SendMessage(list, plat::kMsgMouseMove, 1, at(kBarX, thumb_top + 5));
  EXPECT_EQ(top(), 8);
  plat::SendMessage(list, plat::kMsgLButtonUp, 0, at(kBarX, thumb_top + 5));
  plat::SendMessage(list, plat::kMsgMouseMove, 1, at(kBarX, 500));
  EXPECT_EQ(top(), 8) << "the thumb was let go";
  EXPECT_EQ(plat::SendMessage(list, plat::kMsgLbGetCurSel, 0, 0), -1);
  plat::SendMessage(list, plat::kMsgLButtonDown, 1, at(20, 2 + 16 + 3));
  EXPECT_EQ(plat::SendMessage(list, plat::kMsgLbGetCurSel, 0, 0), 9);
  dlg.DestroyWindow();
  DispatchAll();
}

// The program ending without asking closes a modal dialog as Cancel, as it closes boxes.
TEST_F(DialogBaseTest, ModalDialogEndsAsCancelWhenTheProgramEnds) {
  TestDlg dlg;
  dlg.to_post = {{plat::kMsgNull, 0}};
  plat::CancelMessageBoxes();
  EXPECT_EQ(dlg.DoModal(0, &kTemplate, 0), plat::kIdCancel);
  EXPECT_FALSE(plat::IsWindow(dlg.init_window));
}
