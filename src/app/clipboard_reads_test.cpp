// Programs' clipboard reads over a fake shell: nothing reaches the program before the user
// allows it; reads made while the question is open share its answer; a denied read, and every
// read under reads=deny, gets no reply; remembering holds for the session only when set. The
// question cannot be answered Allow by typing that was meant for the terminal, and it names the
// tab as the user knows it, not as its program titled it.
#include "app/app_core.h"

#include <gtest/gtest.h>

#include "app/testing/key_events.h"
#include "app/testing/shell_app.h"
#include "base/base64.h"

namespace vexa::app {
namespace {

class ClipboardReadTest : public testing::ShellApp {
 protected:
  ClipboardReadTest() { clipboard_text_ = "secret"; }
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

// From the keyboard Deny is the default, Enter on the fresh question denies; Allow takes moving
// the focus to it first.
TEST_F(ClipboardReadTest, EnterDeniesAndAllowTakesMovingTheFocusToIt) {
  type_keys("x");  // a keyboard user: the question shows its focus
  read_request();
  wait_past_first_moment();
  press_named(NamedKey::Enter);
  EXPECT_EQ(app_->prompt(), nullptr);
  EXPECT_EQ(shells_[0].typed(), "x");

  read_request();
  wait_past_first_moment();
  press_named(NamedKey::Tab);
  press_named(NamedKey::Enter);
  EXPECT_EQ(shells_[0].typed(), reply);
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
