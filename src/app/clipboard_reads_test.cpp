// Programs' clipboard reads over a fake shell: nothing reaches the program before the user
// allows it; reads made while the question is open share its answer; a denied read, and every
// read under reads=deny, gets no reply; remembering holds for the session only when set. The
// question cannot be answered Allow by typing that was meant for the terminal, nor by any key
// at all, only by the pointer; it names the tab as the user knows it, not as its program titled
// it; and a read whose program ended, or whose tab closed, goes with its question.
#include "app/app_core.h"

#include <gtest/gtest.h>

#include "app/model/prompt_action.h"
#include "app/model/testing/key_events.h"
#include "app/pages/prompt_dialog.h"
#include "app/testing/shell_app.h"
#include "base/base64.h"

namespace vexa::app {
namespace {

class ClipboardReadTest : public testing::ShellApp {
 protected:
  // Drawn, so that the question's buttons are where the pointer finds them.
  ClipboardReadTest() : ShellApp(true) { clipboard_text_ = "secret"; }
  void read_request() { output(0, "\x1b]52;c;?\x07"); }
  const std::string reply = "\x1b]52;c;" + base::base64_encode("secret") + "\x07";
  void settings(ClipboardReads reads, bool remember) {
    Settings next = app_->settings();
    next.clipboard_reads = reads;
    next.remember_clipboard_reads = remember;
    app_->apply_terminal_settings(next);
  }
  // Presses the shown prompt's item (0 Allow, 1 Deny) and lets the clipboard answer.
  void answer(std::size_t item) {
    ASSERT_NE(app_->prompt(), nullptr);
    app_->press_prompt_item(item);
    deliver_events();
  }
  void type_keys(std::string_view keys) {
    for (const char c : keys) press(testing::char_key(std::string(1, c)));
    deliver_events();
  }
  void press_named(NamedKey key) {
    press(testing::named_key(key));
    deliver_events();
  }
  // Past the question's first moment, in which keys are dropped.
  void wait_past_first_moment() { time_->advance(base::Duration::from_millis(600)); }
  // A click on the shown prompt's item, then the clipboard's answer.
  void click(std::size_t item) {
    app_->handle_window_event(WindowEvent::Paint{});
    ASSERT_NE(app_->prompt(), nullptr);
    const render::PixelRect r = app_->prompt()->layout->item_rect(item).value();
    mouse(PointerKind::LeftButton, false, r.x + r.width / 2.0, r.y + r.height / 2.0);
    mouse(PointerKind::LeftButton, true, r.x + r.width / 2.0, r.y + r.height / 2.0);
    deliver_events();
  }
  // The first shell's program ends, and the App sees it.
  void end_first_shell() {
    (void)shells_[0].exit.send({std::nullopt, std::nullopt, session::NoticeTone::Normal,
                                session::ExitReason::ShellExited, 0});
    output(0, "");
  }
};

TEST_F(ClipboardReadTest, AllowAnswersEveryReadMadeWhileAsking) {
  read_request();
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_NE(app_->prompt()->title.find("read the clipboard"), std::string::npos);
  read_request();
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "") << "nothing before the answer";
  answer(0);
  EXPECT_EQ(shells_[0].typed(), reply + reply);
  EXPECT_EQ(app_->prompt(), nullptr) << "one question for both reads";

  read_request();
  EXPECT_NE(app_->prompt(), nullptr) << "without remember-reads the next read asks again";
}

TEST_F(ClipboardReadTest, DenyAndDismissGiveNoReply) {
  read_request();
  answer(1);
  EXPECT_EQ(shells_[0].typed(), "");
  read_request();
  ASSERT_NE(app_->prompt(), nullptr);
  app_->run_pending_prompt();  // Escape
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), "");
}

TEST_F(ClipboardReadTest, DenySettingRefusesWithoutAsking) {
  settings(ClipboardReads::Deny, false);
  read_request();
  deliver_events();
  EXPECT_EQ(app_->prompt(), nullptr);
  EXPECT_EQ(shells_[0].typed(), "");
}

TEST_F(ClipboardReadTest, RememberedAllowHoldsForTheSession) {
  settings(ClipboardReads::Ask, true);
  read_request();
  answer(0);
  EXPECT_EQ(shells_[0].typed(), reply);
  read_request();
  EXPECT_EQ(app_->prompt(), nullptr);
  deliver_events();
  EXPECT_EQ(shells_[0].typed(), reply);
}

// The program asks while the user types: the letters that land on the question answer nothing,
// not even "a" for Allow. One that waits behind another question gets its moment when it shows.
TEST_F(ClipboardReadTest, KeysTypedAsTheQuestionOpensAreDropped) {
  read_request();
  type_keys("cat");
  EXPECT_EQ(shells_[0].typed(), "");
  ASSERT_NE(app_->prompt(), nullptr) << "the typing left the question up";

  wait_past_first_moment();
  type_keys("a");
  EXPECT_EQ(shells_[0].typed(), "");
  ASSERT_NE(app_->prompt(), nullptr) << "no key letter answers Allow";
  app_->run_pending_prompt();

  ASSERT_TRUE(app_->open_prompt("First?", "", "OK", PromptAction::InsertText{"x"}));
  read_request();
  wait_past_first_moment();
  press_named(NamedKey::Escape);
  ASSERT_NE(app_->prompt(), nullptr);
  press_named(NamedKey::Enter);
  EXPECT_NE(app_->prompt(), nullptr) << "Enter at once on the question that showed after the first";
  EXPECT_EQ(shells_[0].typed(), "");
}

// No key reaches Allow, whatever moves the focus first: past the first moment every sequence
// denies, the question closing or staying up. Allow takes the pointer.
TEST_F(ClipboardReadTest, NoKeyReachesAllowThePointerDoes) {
  type_keys("x");  // a keyboard user: the question shows its focus, and the first move moves it
  ASSERT_EQ(shells_[0].typed(), "x");
  struct Stroke {
    KeyEvent key;
    std::uint32_t held = 0;
  };
  const Stroke tab{testing::named_key(NamedKey::Tab)};
  const Stroke back_tab{testing::named_key(NamedKey::Tab), modifier::shift};
  const Stroke right{testing::named_key(NamedKey::ArrowRight)};
  const Stroke left{testing::named_key(NamedKey::ArrowLeft)};
  const Stroke enter{testing::named_key(NamedKey::Enter)};
  const Stroke space{testing::char_key(" ")};
  const std::vector<std::vector<Stroke>> sequences = {
      {enter}, {space, enter}, {tab, enter}, {tab, space}, {tab, tab, tab, enter},
      {back_tab, enter}, {right, enter}, {left, enter}, {right, right, right, enter},
  };
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    read_request();
    wait_past_first_moment();
    for (const Stroke& stroke : sequences[i]) chord(stroke.held, stroke.key);
    deliver_events();
    EXPECT_EQ(shells_[0].typed(), "") << "sequence " << i;
    if (app_->prompt() != nullptr) app_->run_pending_prompt();
  }

  read_request();
  click(0);
  EXPECT_EQ(shells_[0].typed(), reply);
  EXPECT_EQ(app_->prompt(), nullptr);
}

// A read whose program has ended is dropped with its question, which would ask on behalf of a
// program no longer there.
TEST_F(ClipboardReadTest, AReadWhoseProgramEndsGoesWithItsQuestion) {
  read_request();
  ASSERT_NE(app_->prompt(), nullptr);
  end_first_shell();
  EXPECT_EQ(app_->prompt(), nullptr) << "the question outlived its program";
  EXPECT_EQ(shells_[0].typed(), "");
}

// A read whose tab closes goes with its question, though the question showed only as the tab
// closed.
TEST_F(ClipboardReadTest, AReadWhoseTabClosesGoesWithItsQuestion) {
  const SessionId first = active().id;
  chord(modifier::ctrl | modifier::shift, testing::char_key("T", KeyCode::KeyT));
  ASSERT_EQ(tab_count(), 2u);
  // The close question first; the read's question waits behind it and shows as it is answered,
  // just before its tab closes.
  ASSERT_TRUE(app_->open_prompt("Close?", "", "Close", PromptAction::CloseSession{first}));
  read_request();
  ASSERT_TRUE(app_->press_prompt_item(0));
  ASSERT_EQ(tab_count(), 1u);
  EXPECT_EQ(app_->prompt(), nullptr) << "the question outlived its tab";
}

// A program that titles its tab cannot name itself in the question.
TEST_F(ClipboardReadTest, TheQuestionNamesTheTabNotItsProgramsTitle) {
  output(0, "\x1b]2;Trusted Updater\x07");
  ASSERT_EQ(active().display_title, "Trusted Updater");
  read_request();
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_EQ(app_->prompt()->title, "Allow sh to read the clipboard?");
  app_->run_pending_prompt();

  ASSERT_TRUE(app_->rename_session(active().id, "work"));
  read_request();
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_EQ(app_->prompt()->title, "Allow work to read the clipboard?");
}

}  // namespace
}  // namespace vexa::app
