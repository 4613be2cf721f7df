// Pictures pasted into an SSH tab, against a real sshd on loopback: the picture goes to the
// server's temporary folder after the user agrees, and its remote path is typed into the shell,
// which reads the very bytes back; a name already there is asked about, and Keep Both sends it
// under a free name; Cancel sends nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/window_state.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/status_buttons.h"
#include "app/testing/run_app.h"
#include "app/testing/screen_rows.h"
#include "base/fake_time_source.h"
#include "base/runtime_thread.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "ssh_client/testing/sshd.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using namespace std::chrono_literals;

// A clipboard that holds only a picture, under a name of its own.
class PictureClipboard final : public AppClipboard {
 public:
  // The copied string is shared with the test, which can then read what was written although the
  // app holds the clipboard itself.
  PictureClipboard(std::vector<std::uint8_t> png, std::string name,
                   std::shared_ptr<std::string> copied)
      : png_(std::move(png)), name_(std::move(name)), copied_(std::move(copied)) {}
  bool write_text(std::string_view text) override {
    *copied_ = text;
    return true;
  }
  // Text reads report nothing, so a paste has only the picture to work with. The callback runs
  // before this returns, as it does in read().
  void read_text(TextDone done) override { done(std::nullopt); }
  std::vector<std::string> available_formats() override { return {"image/png"}; }
  void read(std::string_view type, BytesDone done) override {
    done(type == "image/png" ? std::optional(png_) : std::nullopt);
  }
  std::optional<std::string> content_file_name() override { return name_; }
  void write_primary_text(std::string_view) override {}
  void read_primary_text(TextDone done) override { done(std::nullopt); }

 private:
  std::vector<std::uint8_t> png_;
  std::string name_;
  std::shared_ptr<std::string> copied_;
};

// Binary mode keeps each byte as stored. A file that cannot be opened reads as an empty string,
// which never equals the picture.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test starts with its own server, home folder and app, and with one SSH tab whose shell has
// already answered. The helpers act on whichever tab is active at the time of the call.
class ClipboardHandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(server_.running()) << server_.log();
    home_.write(".ssh/config", server_.config_entry("box"));
    // With the host key already known, connecting raises no question about it, so the first prompt
    // a test sees comes from its paste.
    home_.write(".ssh/known_hosts", server_.known_hosts_line() + "\n");
    // The shell behind sshd runs on this machine, so it can open this copy by its local path and
    // compare it with the upload.
    local_copy_ = home_.write("picture.png", std::string(png_.begin(), png_.end()));
    services_ = transport::SshServices::create_with_home(home_.path(), "root", [](transport::SshEvent) {});

    auto platform = std::make_unique<FakePlatformServices>();
    // Uploads land in a temporary folder shared with other processes. The process id and test name
    // keep runs and tests from finding each other's files, while two pastes within one test do
    // share a name.
    const std::string name = "paste-" + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    picture_name_ = name;
    // Captures copies instead of the fixture. Each clipboard made here gets its own picture but
    // writes to the same copied string.
    platform->clipboard = [png = png_, name, copied = copied_] {
      return std::make_unique<PictureClipboard>(png, name, copied);
    };
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    parts.fonts = {12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app_ = std::make_unique<AppCore>(std::move(parts), services_);
    app_->window_state().client_width = 1600;
    app_->window_state().client_height = 600;

    auto target = services_->catalog().resolve_server(ssh_client::server_id_of("box"));
    ASSERT_TRUE(target) << target.error();
    request_.applet = Applet::Terminal;
    // Kept in the fixture so that a test can open another tab on the same server.
    request_.target = std::make_shared<const ssh_client::SshTarget>(std::move(*target));
    app_->open_initial_session(request_);
    // The terminal also shows the command as typed, with the sum unsolved. Only a shell that ran
    // it prints ready-6, so the wait cannot end on the echo.
    type("echo ready-$((2*3))\n");
    ASSERT_TRUE(run_until([&] { return screen_has("ready-6"); })) << screen();
  }
  void TearDown() override {
    // What the server got lives on this machine's disk.
    for (const TransferView& view : app_->transfers().snapshot()) {
      // Must come before app_ is reset, since the list of sent paths is read from it. A path
      // already gone is no error for remove.
      for (const std::string& path : view.sent_paths) std::filesystem::remove(path);
    }
    // The app is destroyed first, and then its runtime threads get up to 30 seconds to end, so
    // that none runs on into the next test.
    app_.reset();
    EXPECT_TRUE(base::wait_for_runtime_threads(30s));
  }

  Session& active() { return app_->window_state().active_session_mut(); }
  void type(const std::string& text) { app_->send_input_to_active(session::Bytes(text.begin(), text.end())); }
  bool run_until(const std::function<bool()>& done) { return testing::run_app_until(*app_, *time_, done); }
  std::vector<StatusAction> card_buttons() { return status_action_row(active(), nullptr); }
  std::string card_text() {
    return active().tracked_target ? active().tracked_target->text : std::string();
  }
  // Finds the button's position in the row as it is now, because run_status_action takes an index.
  // With Retry, Copy and CloseFailed shown, Copy is 1. A button that is not shown gives false and
  // presses nothing.
  bool press_card(StatusAction action) {
    const auto row = card_buttons();
    const auto at = std::ranges::find(row, action);
    return at != row.end() &&
           app_->run_status_action(active().id, static_cast<std::size_t>(at - row.begin()));
  }
  std::string screen() { return ::testing::PrintToString(testing::screen_rows(*active().terminal)); }
  bool screen_has(const std::string& text) {
    // Looks at one row at a time, so text that wraps onto the next row is not found. Searches
    // should therefore be short.
    for (const std::string& line : testing::screen_rows(*active().terminal)) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Pastes, waits for the question and presses its item; the finished upload's remote path.
  std::optional<std::string> paste_and_press(std::size_t item) {
    // Counted before the paste so that an earlier finished upload is not taken for this one. On a
    // second paste before is 1, and the wait goes on until there are two jobs and the front one is
    // Done.
    const std::size_t before = app_->transfers().snapshot().size();
    EXPECT_TRUE(app_->paste_shortcut());
    if (!run_until([&] { return app_->prompt() != nullptr; })) {
      ADD_FAILURE() << "never asked";
      return std::nullopt;
    }
    // Copied before the press, which closes the question; tests check the wording afterwards.
    last_title_ = app_->prompt()->title;
    last_body_ = app_->prompt()->body;
    app_->press_prompt_item(item);
    std::vector<TransferView> views;
    const bool finished = run_until([&] {
      views = app_->transfers().snapshot();
      return views.size() > before && std::holds_alternative<transport::transfer_status::Done>(views.front().status);
    });
    // When finished is true there is at least one view, so front() is valid on the right-hand
    // side. The message below checks for an empty list itself.
    if (!finished || views.front().sent_paths.empty()) {
      ADD_FAILURE() << "asked: " << last_title_ << " | " << views.size() << " jobs"
                    << (views.empty() ? std::string() : " first: " + std::to_string(views.front().status.index()));
      return std::nullopt;
    }
    return views.front().sent_paths.front();
  }

  const std::vector<std::uint8_t> png_{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0xff};
  // The server and home folder are declared ahead of services_ and app_, so they are destroyed
  // after them.
  test_support::Sshd server_;
  test_support::TempDir home_;
  std::filesystem::path local_copy_;
  std::shared_ptr<transport::SshServices> services_;
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::unique_ptr<AppCore> app_;
  std::string last_title_;
  std::string last_body_;
  std::string picture_name_;
  std::shared_ptr<std::string> copied_ = std::make_shared<std::string>();
  LaunchRequest request_;
};

TEST_F(ClipboardHandOffTest, APastedPictureGoesToTheServerAndItsPathIsTyped) {
  // Left without a newline, so the path typed by the paste becomes the first argument of cmp.
  type("cmp ");
  const std::optional<std::string> sent = paste_and_press(0);
  ASSERT_TRUE(sent) << screen();
  EXPECT_EQ(last_title_, "Upload · " + active().ssh->files->label);
  EXPECT_NE(last_body_.find("that path is typed into this tab"), std::string::npos) << last_body_;
  EXPECT_EQ(read_file(*sent), std::string(png_.begin(), png_.end()));
  // The shell reads the typed path back as the file the server wrote.
  ASSERT_TRUE(run_until([&] { return screen_has(".png'"); })) << screen();
  // Completes the command with the local copy as second argument. cmp succeeds only when both
  // files are identical, and same-21 can come only from the shell's own arithmetic, not from the
  // echoed command line.
  type(local_copy_.string() + " && echo same-$((20+1))\n");
  EXPECT_TRUE(run_until([&] { return screen_has("same-21"); })) << screen();
}

TEST_F(ClipboardHandOffTest, ANameTakenIsAskedAboutAndKeepBothSendsItUnderAFreeName) {
  const std::optional<std::string> first = paste_and_press(0);
  ASSERT_TRUE(first) << screen();
  // The clipboard offers the same name again, so this paste meets the file left by the first one
  // and gets the longer question, where item 1 is Keep Both.
  const std::optional<std::string> second = paste_and_press(1);  // Replace, Keep Both, Cancel
  ASSERT_TRUE(second) << screen();
  EXPECT_NE(last_body_.find("is already in"), std::string::npos) << last_body_;
  EXPECT_NE(*second, *first);
  EXPECT_EQ(std::filesystem::path(*second).parent_path(), std::filesystem::path(*first).parent_path());
  EXPECT_EQ(read_file(*first), read_file(*second));

  // Cancel sends nothing.
  const std::size_t jobs = app_->transfers().snapshot().size();
  ASSERT_TRUE(app_->paste_shortcut());
  ASSERT_TRUE(run_until([&] { return app_->prompt() != nullptr; }));
  // Cancel is the last item, so it is reached from the end, whatever number of choices precedes
  // it.
  app_->press_prompt_item(app_->prompt()->items.size() - 1);
  EXPECT_EQ(app_->prompt(), nullptr);
  EXPECT_EQ(app_->transfers().snapshot().size(), jobs);
}

// A tab closed while its picture's question waits takes the picture's file with it.
TEST_F(ClipboardHandOffTest, ClosingTheTabWhileAskedRemovesThePicture) {
  LaunchRequest second = request_;
  second.dock_target = app_->window_state().focused_path;  // a tab beside the first
  ASSERT_TRUE(app_->open_launch(second));
  type("echo second-$((3*3))\n");
  ASSERT_TRUE(run_until([&] { return screen_has("second-9"); })) << screen();
  // A runtime folder of this test's own, so that the picture found there is this paste's.
  const std::filesystem::path runtime = home_.path() / "run";
  std::filesystem::create_directory(runtime);
  // A runtime folder is expected to be open to its owner alone, mode 0700.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // Set once both tabs are up and just before the paste, and in force until the test ends.
  const test_support::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
  ASSERT_TRUE(app_->paste_shortcut());
  ASSERT_TRUE(run_until([&] { return app_->prompt() != nullptr; }));
  std::vector<std::filesystem::path> pictures;
  // Searches all levels, so the test does not depend on which subfolder holds the picture. Folders
  // and sockets are not counted.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime)) {
    if (entry.is_regular_file()) pictures.push_back(entry.path());
  }
  ASSERT_EQ(pictures.size(), 1u);
  const DockPath path = app_->window_state().focused_path;
  // The app is not run between this call and the check, so the file has to be gone by the time
  // close_tab returns.
  ASSERT_TRUE(app_->close_tab(path, app_->window_state().focused_leaf().active));
  EXPECT_FALSE(std::filesystem::exists(pictures.front()));
}

// The tab's status card follows the picture's upload through the real queue: Cancel while it
// runs; Retry, Copy (the error) and Close once it failed; Close once it is there.
TEST_F(ClipboardHandOffTest, TheCardOfAnUploadCancelsRetriesCopiesAndCloses) {
  // Wraps the bare state in the status variant so that the two can be compared. The front of the
  // snapshot is taken as the newest job.
  const auto newest_is = [&](const auto& state) {
    const auto views = app_->transfers().snapshot();
    return !views.empty() && views.front().status == transport::TransferStatus{state};
  };
  const auto paste = [&] {
    EXPECT_TRUE(app_->paste_shortcut());
    EXPECT_TRUE(run_until([&] { return app_->prompt() != nullptr; }));
  };

  // Cancelled before the worker is connected.
  paste();
  // The app is not run again before the card is checked and Cancel pressed, so the card must be in
  // place when this call returns.
  app_->press_prompt_item(0);
  EXPECT_TRUE(card_text().starts_with("Uploading ")) << card_text();
  ASSERT_EQ(card_buttons(), std::vector<StatusAction>{StatusAction::CancelStart});
  ASSERT_TRUE(press_card(StatusAction::CancelStart));
  ASSERT_TRUE(run_until([&] { return newest_is(transport::transfer_status::Canceled{}); }));
  ASSERT_TRUE(run_until([&] {
    return card_buttons() == std::vector<StatusAction>{StatusAction::CloseFailed};
  })) << card_text();
  EXPECT_NE(card_text().find("canceled"), std::string::npos) << card_text();
  ASSERT_TRUE(press_card(StatusAction::CloseFailed));
  EXPECT_FALSE(active().tracked_target);
  EXPECT_EQ(app_->window_state().focused_leaf().sessions.size(), 1U) << "Close closed the tab";

  // A folder where the picture is to replace a file: the upload fails, and Retry once the
  // folder is gone sends the picture it kept.
  const std::filesystem::path blocking = std::filesystem::path("/tmp") / picture_name_;
  // The folder takes the very name the upload will use. Having something inside, it cannot be
  // removed as an empty folder either.
  std::filesystem::create_directories(blocking / "inside");
  paste();
  ASSERT_NE(app_->prompt()->body.find("is already in"), std::string::npos) << app_->prompt()->body;
  app_->press_prompt_item(0);  // Replace
  // A running upload offers one button and a failed one three, so the count tells when the failure
  // has reached the card.
  ASSERT_TRUE(run_until([&] { return card_buttons().size() == 3; })) << card_text();
  EXPECT_EQ(card_buttons(), (std::vector<StatusAction>{StatusAction::Retry, StatusAction::Copy,
                                                       StatusAction::CloseFailed}));
  EXPECT_TRUE(card_text().starts_with("Couldn't upload ")) << card_text();
  ASSERT_TRUE(press_card(StatusAction::Copy));
  ASSERT_TRUE(active().tracked_target->detail);
  // Copy puts the card's text on the first line and the error detail below it.
  EXPECT_EQ(*copied_, card_text() + "\n" + *active().tracked_target->detail);
  // Must precede Retry, which would otherwise meet the same obstacle.
  std::filesystem::remove_all(blocking);
  ASSERT_TRUE(press_card(StatusAction::Retry));
  // Waits for both the finished job and the typed path. The canceled and failed attempts typed
  // none, so a closing quote on screen belongs to this one.
  ASSERT_TRUE(run_until([&] {
    return newest_is(transport::transfer_status::Done{}) && screen_has(".png'");
  })) << screen()
      << card_text();
  EXPECT_TRUE(std::filesystem::is_regular_file(blocking));
  // The card is waited for separately, since a job marked Done does not mean the card has caught
  // up.
  ASSERT_TRUE(run_until([&] {
    return card_buttons() == std::vector<StatusAction>{StatusAction::CloseFailed};
  })) << card_text();
  EXPECT_TRUE(card_text().starts_with("Uploaded ")) << card_text();
  ASSERT_TRUE(press_card(StatusAction::CloseFailed));
  EXPECT_FALSE(active().tracked_target);
}

}  // namespace
}  // namespace vexa::app
