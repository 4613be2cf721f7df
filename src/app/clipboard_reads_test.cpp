// Programs' clipboard reads over a fake shell: nothing reaches the program before the user
// allows it; reads made while the question is open share its answer; a denied read, and every
// read under reads=deny, gets no reply; remembering holds for the session only when set.
#include "app/app.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vexa::app
