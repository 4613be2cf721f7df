// SSH tabs of the App against a real sshd on loopback: a launch of a saved server opens a tab whose
// terminal shows the remote shell, typed input runs there, and the end of the connection is
// recorded with the session.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/app_action.h"
#include "app/model/page_record.h"
#include "app/model/prompt_action.h"
#include "app/model/window_state.h"
#include "app/pages/menu_model.h"
#include "app/pages/status_buttons.h"
#include "app/ssh/remote_files_opener.h"
#include "app/ssh/server_form_page.h"
#include "app/testing/run_app.h"
#include "app/testing/screen_rows.h"
#include "base/fake_time_source.h"
#include "base/runtime_thread.h"
#include "base/testing/temp_dir.h"
#include "ssh_client/testing/sshd.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using namespace std::chrono_literals;

class SshTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(server_.running()) << server_.log();
    home_.write(".ssh/config", server_.config_entry("box"));
    home_.write(".ssh/known_hosts", server_.known_hosts_line() + "\n");
    services_ = transport::SshServices::create_with_home(home_.path(), "root", [](transport::SshEvent) {});

    AppParts parts = fake_app_parts(time_, window_, std::make_unique<FakePlatformServices>());
    parts.fonts = {12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app_ = std::make_unique<AppCore>(std::move(parts), services_);
    app_->window_state().client_width = 800;
    app_->window_state().client_height = 600;
  }
  void TearDown() override {
    app_.reset();
    // The tab's thread is still disconnecting; the process must not exit under it.
    EXPECT_TRUE(base::wait_for_runtime_threads(30s));
  }

  LaunchRequest box_request() {
    auto target = services_->catalog().resolve_server(ssh_client::server_id_of("box"));
    EXPECT_TRUE(target) << target.error();
    LaunchRequest request;
    request.applet = Applet::Terminal;
    if (target) request.target = std::make_shared<const ssh_client::SshTarget>(std::move(*target));
    return request;
  }
  // "lab", saved here, signing in to the test server with its key.
  bool save_lab() {
    transport::ServerProfile lab;
    lab.name = "lab";
    lab.host = "127.0.0.1";
    lab.user = "root";
    lab.port = server_.port();
    lab.sign_in = transport::SignInChoice::Key;
    lab.key_path = server_.client_key().string();
    return services_->catalog().save_server(std::move(lab)).has_value();
  }
  // As the servers page launches a row: titled with the server's name.
  LaunchRequest launch_of(const std::string& name) {
    auto target = services_->catalog().resolve_server(ssh_client::server_id_of(name));
    EXPECT_TRUE(target) << target.error();
    LaunchRequest request;
    request.title = name;
    request.applet = Applet::Terminal;
    if (target) request.target = std::make_shared<const ssh_client::SshTarget>(std::move(*target));
    return request;
  }
  Session& active() { return app_->window_state().active_session_mut(); }
  void type(const std::string& text) {
    app_->send_input_to_active(session::Bytes(text.begin(), text.end()));
  }

  bool run_until(const std::function<bool()>& done) { return testing::run_app_until(*app_, *time_, done); }

  bool screen_has_line_ending(const std::string& text) {
    for (const std::string& line : testing::screen_rows(*active().terminal)) {
      if (line.ends_with(text)) return true;
    }
    return false;
  }

  test_support::Sshd server_;
  test_support::TempDir home_;
  std::shared_ptr<transport::SshServices> services_;
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::unique_ptr<AppCore> app_;
};

// The tab opens at once with what it shows; the remote shell's output arrives in its terminal
// and typed commands run on the server; `exit` ends the connection, which the session records.
TEST_F(SshTabTest, ALaunchedServerShowsItsShellInTheTab) {
  const LaunchRequest request = box_request();
  ASSERT_TRUE(request.target);
  app_->open_initial_session(request);

  Session& session = active();
  EXPECT_EQ(session.kind, SessionKind::Terminal);
  EXPECT_TRUE(session.is_ssh);
  const std::string endpoint = "root@127.0.0.1:" + std::to_string(server_.port());
  EXPECT_EQ(session.display_title, endpoint);
  ASSERT_TRUE(session.ssh);
  EXPECT_EQ(session.ssh->host, "127.0.0.1");
  EXPECT_EQ(session.ssh->user, "root");
  EXPECT_EQ(session.ssh->port, server_.port());
  EXPECT_FALSE(session.ssh->ended_at);
  ASSERT_TRUE(session.origin);
  EXPECT_EQ(std::get<SshLaunch>(session.origin->target), std::get<SshLaunch>(*request.target));
  EXPECT_EQ(session.origin->server_id, ssh_client::server_id_of("box"));

  // The arithmetic runs remotely, so only the shell's answer ends a line with the result.
  type("echo over-$((6*7))-ssh\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line_ending("over-42-ssh"); }))
      << ::testing::PrintToString(testing::screen_rows(*active().terminal));

  type("exit\n");
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }))
      << ::testing::PrintToString(testing::screen_rows(*active().terminal));
  ASSERT_TRUE(active().ssh);
  EXPECT_EQ(active().ssh->ended_at, base::clock_now(app_->clock()))
      << "the end is stamped in the step the exit report arrived";
}

// Reconnecting an ended tab goes on in the same terminal: what the first connection showed stays,
// under a line that marks the new one, and the new shell answers below it.
TEST_F(SshTabTest, AReconnectKeepsTheTranscriptUnderALine) {
  app_->open_initial_session(box_request());
  type("echo before-$((6*7))\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line_ending("before-42"); }));
  type("exit\n");
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));

  ASSERT_TRUE(app_->reconnect_session(active().id));
  type("echo after-$((6*7))\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line_ending("after-42"); }))
      << ::testing::PrintToString(testing::screen_rows(*active().terminal));
  const std::vector<std::string> rows = testing::screen_rows(*active().terminal);
  const auto at = [&](const std::string& text) {
    return std::ranges::find_if(rows, [&](const std::string& row) { return row.ends_with(text); }) -
           rows.begin();
  };
  const auto line = at("reconnected──");
  EXPECT_LT(at("before-42"), line) << ::testing::PrintToString(rows);
  EXPECT_LT(line, at("after-42")) << ::testing::PrintToString(rows);
}

// The line marks a connection made again, nothing else: not the first connection, made once the
// user trusted the server's key, nor a reconnect that fails.
TEST_F(SshTabTest, OnlyAReconnectThatConnectsIsMarked) {
  const auto marked = [&] {
    const std::vector<std::string> rows = testing::screen_rows(*active().terminal);
    return std::ranges::any_of(rows, [](const std::string& row) { return row.ends_with("reconnected──"); });
  };
  home_.write(".ssh/known_hosts", "");
  app_->open_initial_session(box_request());
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));
  home_.write(".ssh/known_hosts", server_.known_hosts_line() + "\n");  // as trusting the key writes it
  ASSERT_TRUE(app_->reconnect_session(active().id));
  type("echo first-$((6*7))\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line_ending("first-42"); }))
      << ::testing::PrintToString(testing::screen_rows(*active().terminal));
  EXPECT_FALSE(marked()) << ::testing::PrintToString(testing::screen_rows(*active().terminal));

  type("exit\n");
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));
  server_.kill();
  ASSERT_TRUE(app_->reconnect_session(active().id));
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));
  EXPECT_FALSE(marked()) << ::testing::PrintToString(testing::screen_rows(*active().terminal));
}

// A server that stops answering is noticed when the window is activated again, as the window
// host reports it (the focus coming back): the probe it sends goes unanswered and the tab shows
// "Connection lost" within seconds, not after the keepalives' minute and a half.
TEST_F(SshTabTest, AnActivationFindsAStoppedServerLost) {
  const LaunchRequest request = box_request();
  ASSERT_TRUE(request.target);
  app_->open_initial_session(request);
  app_->handle_window_event(WindowEvent::Focused{true});
  type("echo alive-$((2*3))\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line_ending("alive-6"); }));
  app_->handle_window_event(WindowEvent::Focused{false});
  server_.pause();
  const auto stopped = std::chrono::steady_clock::now();
  app_->handle_window_event(WindowEvent::Focused{true});
  const bool lost = run_until([&] { return active().transport->exited(); });
  const auto took = std::chrono::steady_clock::now() - stopped;
  server_.resume();
  ASSERT_TRUE(lost);
  EXPECT_LT(took, 10s);
  ASSERT_TRUE(active().tracked_target);
  EXPECT_EQ(active().tracked_target->text, "Connection lost");
}

// An SSH tab's menu starts with Files, which opens the server's remote folders in a tab of
// their own, as the launcher's Files does; its Info shows the server, port and user.
TEST_F(SshTabTest, TheTabMenuOpensTheServersFilesAndItsDetails) {
  app_->set_page_opener(Applet::RemoteFiles, remote_folder_opener(services_, app_->clock()));
  app_->open_initial_session(box_request());
  const SessionId id = active().id;
  ASSERT_TRUE(app_->open_tab_menu({}, 0, 10, 10));
  EXPECT_EQ(app_->menu()->items.front().label, "Files");
  app_->close_dialog();

  ASSERT_TRUE(app_->run_tab_menu({id, TabMenuCommand::Info}));
  ASSERT_NE(app_->current_page(), nullptr);
  EXPECT_EQ(app_->current_page()->page->title(), active().display_title);
  std::vector<std::pair<std::string, std::string>> shown;
  for (const FormField& field : app_->current_page()->page->form_fields()) {
    shown.emplace_back(field.label, field.value.value_or(""));
  }
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"Type", "SSH"}));
  EXPECT_EQ(shown[1].second, "127.0.0.1");
  EXPECT_EQ(shown[2].second, std::to_string(server_.port()));
  EXPECT_EQ(shown[3].second, "root");
  EXPECT_TRUE(shown[4].second.starts_with("Connect")) << shown[4].second;
  ASSERT_TRUE(app_->page_navigate_back());

  ASSERT_TRUE(app_->run_tab_menu({id, TabMenuCommand::Files}));
  ASSERT_EQ(app_->window_state().focused_leaf().sessions.size(), 2u);
  EXPECT_EQ(active().applet, Applet::RemoteFiles);
  ASSERT_NE(app_->current_page(), nullptr) << "the server's folders";
}

// A launch with a title of its own is labelled with it, in the tab and in its origin.
TEST_F(SshTabTest, ATitledLaunchIsLabelledWithItsTitle) {
  LaunchRequest request = box_request();
  ASSERT_TRUE(request.target);
  request.title = "prod box";
  app_->open_initial_session(request);
  EXPECT_EQ(active().display_title, "prod box");
  EXPECT_EQ(active().origin->label, "prod box");
}

// Editing a saved server in its form renames the tabs of the ended sessions launched from it;
// a running one keeps its name. Once the server is deleted, its sessions follow it no more.
TEST_F(SshTabTest, EditingASavedServerRenamesTheTabsOfItsEndedSessions) {
  ASSERT_TRUE(save_lab());
  app_->open_initial_session(launch_of("lab"));
  const SessionId ended = active().id;
  type("exit\n");
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));
  LaunchRequest second = launch_of("lab");
  second.dock_target = DockPath{};
  ASSERT_TRUE(app_->launch(std::move(second)));
  const SessionId running = active().id;
  const auto tab = [&](SessionId id) {
    return find_session_by_id(app_->window_state().dock_root, id);
  };

  // The form's buttons and fields as the App carries them out.
  const auto open_form = [&](const std::string& name) -> Page& {
    auto form = open_server_form(services_, ssh_client::server_id_of(name));
    EXPECT_TRUE(form && *form);
    EXPECT_TRUE(app_->push_page(std::move(*form)));
    return *app_->current_page()->page;
  };
  const auto button = [](const Page& page, std::string_view label) {
    for (const FooterButton& b : page.buttons()) {
      if (b.label == label) return b.action;
    }
    ADD_FAILURE() << "no button " << label;
    return PageAction{};
  };
  Page& edit = open_form("lab");
  const std::vector<FormField> fields = edit.form_fields();
  const auto name =
      std::ranges::find_if(fields, [](const FormField& f) { return f.label == "Name"; });
  ASSERT_NE(name, fields.end());
  base::text_field_set_text(*edit.text_field_mut(static_cast<std::size_t>(name - fields.begin())),
                            "build-box");
  ASSERT_TRUE(app_->run_page_action(button(edit, "Save"), std::nullopt));
  EXPECT_EQ(app_->current_page(), nullptr) << "the form is left";

  ASSERT_NE(tab(ended), nullptr);
  EXPECT_EQ(tab(ended)->display_title, "build-box");
  EXPECT_EQ(tab(ended)->origin->server_id, ssh_client::server_id_of("build-box"));
  EXPECT_EQ(tab(running)->display_title, "lab") << "a running session keeps its name";
  EXPECT_EQ(tab(running)->origin->label, "lab");

  Page& remove = open_form("build-box");
  AppAction asked = remove.handle_action(button(remove, "Delete"), std::nullopt);
  const auto& confirm =
      std::get<PromptAction::RunPageAction>(std::get<AppAction::Prompt>(asked.value).action.value);
  ASSERT_TRUE(app_->run_page_action(confirm.action, confirm.selection));
  EXPECT_FALSE(services_->catalog().load_server(ssh_client::server_id_of("build-box")));
  EXPECT_TRUE(tab(ended)->origin_removed);
  EXPECT_FALSE(tab(running)->origin_removed) << "it came from the server saved before";
}

// A failed session of a saved server offers Edit on its card: for a server saved here it opens
// the server form, for one of the user's own files the server read-only, saying where to change
// it. A session that ended without failing offers no Edit.
TEST_F(SshTabTest, AFailedSavedServersCardEditsItsServer) {
  ASSERT_TRUE(save_lab());
  const auto row = [&] { return status_action_row(active(), services_.get()); };
  const auto press = [&](StatusAction action) {
    const std::vector<StatusAction> shown = row();
    const auto at = std::ranges::find(shown, action);
    return at != shown.end() && app_->run_status_action(active().id, static_cast<std::size_t>(at - shown.begin()));
  };

  app_->open_initial_session(launch_of("lab"));
  type("exit\n");
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));
  EXPECT_EQ(row(), (std::vector<StatusAction>{StatusAction::Reconnect, StatusAction::Close}));

  LaunchRequest again = launch_of("lab");
  again.dock_target = DockPath{};
  ASSERT_TRUE(app_->launch(std::move(again)));
  ASSERT_TRUE(run_until([&] { return active().ssh && active().ssh->connected_at; }));
  server_.kill();
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));
  ASSERT_EQ(row(), (std::vector<StatusAction>{StatusAction::Reconnect, StatusAction::Edit, StatusAction::Copy,
                                              StatusAction::Close}))
      << (active().tracked_target ? active().tracked_target->text : std::string());
  ASSERT_TRUE(press(StatusAction::Edit));
  ASSERT_NE(app_->current_page(), nullptr);
  auto* form = dynamic_cast<ServerFormPage*>(app_->current_page()->page.get());
  ASSERT_NE(form, nullptr) << "the server form opens";
  EXPECT_EQ(base::text_field_text(*form->text_field_mut(0)), "lab");
  app_->close_all_pages();

  // The user's own "box", now unreachable too.
  LaunchRequest box = launch_of("box");
  box.dock_target = DockPath{};
  ASSERT_TRUE(app_->launch(std::move(box)));
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));
  ASSERT_TRUE(press(StatusAction::Edit)) << ::testing::PrintToString(row());
  ASSERT_NE(app_->current_page(), nullptr);
  const Page& shown = *app_->current_page()->page;
  EXPECT_EQ(dynamic_cast<const ServerFormPage*>(&shown), nullptr) << "not edited here";
  EXPECT_EQ(shown.title(), "box");
  EXPECT_EQ(shown.banner()->text, "box is set up in " + (home_.path() / ".ssh/config").string() + ". Change it there.");
  const std::vector<FormField> fields = shown.form_fields();
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[1].value, "root@127.0.0.1:" + std::to_string(server_.port()));
  EXPECT_EQ(fields[1].kind, FormField::Kind::PlainValue);
}

// In the touch layout a close request marks the tabs whose shell has ended as disconnecting
// before the close question shows; a tab still running is not stopped by it and keeps working.
TEST_F(SshTabTest, APhoneCloseMarksEndedSessionsAndLeavesRunningOnesConnected) {
  app_->window_state().desktop_mode = false;
  const LaunchRequest request = box_request();
  ASSERT_TRUE(request.target);
  app_->open_initial_session(request);
  const SessionId ended = active().id;
  LaunchRequest second = request;
  second.dock_target = DockPath{};
  ASSERT_TRUE(app_->launch(second));
  const SessionId running = active().id;
  ASSERT_NE(ended, running);
  const auto find = [&](SessionId id) -> Session& {
    Session* found = find_session_by_id_mut(app_->window_state().dock_root, id);
    if (found == nullptr) ADD_FAILURE() << "gone " << id.value;
    return *found;
  };
  type("echo up-$((5*5))\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line_ending("up-25"); }));

  app_->activate_session(ended);
  type("exit 3\n");
  ASSERT_TRUE(run_until([&] { return find(ended).transport->exited(); }));
  ASSERT_EQ(find(ended).transport->exit_status(), 3U);
  ASSERT_TRUE(find(ended).tracked_target);
  EXPECT_NE(find(ended).tracked_target->text, "Disconnecting");

  EXPECT_FALSE(app_->handle_window_event(WindowEvent::CloseRequested{})) << "the close asks first";
  EXPECT_TRUE(app_->prompt());
  ASSERT_TRUE(find(ended).tracked_target);
  EXPECT_EQ(find(ended).tracked_target->text, "Disconnecting");
  EXPECT_FALSE(find(running).tracked_target && find(running).tracked_target->text == "Disconnecting");

  app_->activate_session(running);
  type("echo still-$((6*6))\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line_ending("still-36"); }))
      << ::testing::PrintToString(testing::screen_rows(*active().terminal));
  EXPECT_FALSE(find(running).transport->exited());
}

}  // namespace
}  // namespace vexa::app
