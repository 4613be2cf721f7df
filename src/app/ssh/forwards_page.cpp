/*
 * Turns the forward service's answers into rows, buttons and banners, and the user's commands into
 * calls on that service. Commands enter through handle_action(), and most that change something
 * end in reload(), which replaces rows_. start() also marks the forward in shared_, and
 * next_forward_prompt() later spends that mark on one host-key question or one sign-in page. The
 * answers come back by two roads: Trust returns as a page action matched against pending_trust_,
 * while a sign-in is read from sign_in_done_ in on_resume(). Both roads end in start() for the
 * forwards that were waiting.
 */
#include "app/ssh/forwards_page.h"

#include "app/ssh/ssh_prompts.h"

#include <algorithm>
#include <utility>

#include "app/model/app_action.h"
#include "app/ssh/forward_actions.h"
#include "app/ssh/forward_form.h"
#include "base/ascii.h"
#include "base/markup.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "transport/forward_service.h"
#include "transport/known_hosts.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using base::TextId;
using transport::ForwardKind;
using transport::ForwardState;
using transport::SavedForward;
namespace states = transport::forward_states;
namespace code = forward_action;

// Reconnecting counts: it is still marked to run, and stopping it keeps it from coming back.
bool is_running(const ForwardState& state) {
  // The kStopAll action, the Stop or Start menu entry, the toggle and the delete wording all rest
  // on this test, so a state added here changes them together.
  return std::holds_alternative<states::Starting>(state) ||
         std::holds_alternative<states::On>(state) ||
         std::holds_alternative<states::Reconnecting>(state);
}

std::string state_text(const ForwardState& state) {
  // The visitor has no catch-all, so a state added to ForwardState stops the build here until it
  // gets a text.
  return std::visit(
      base::Overloaded{
          [](const states::Off&) { return base::text_string(TextId::ForwardOff); },
          [](const states::Starting&) { return base::text_string(TextId::ForwardStarting); },
          [](const states::On& on) {
            // The count picks the wording: 0 connections gives the plain text, 1 has a text of its
            // own, and 3 fills "3" into the counted one.
            if (on.connections == 0) return base::text_string(TextId::ForwardOn);
            if (on.connections == 1) return base::text_string(TextId::ForwardOnOneConnection);
            return base::text_format(TextId::ForwardOnConnections,
                                     {{"count", std::to_string(on.connections)}});
          },
          [](const states::HostKeyNeeded& waiting) {
            // A key that differs from the saved one must not read as one that is merely new, so
            // the kind of prompt decides the text.
            const bool changed =
                std::holds_alternative<ssh_client::HostKeyChanged>(waiting.prompt.kind);
            return std::string(
                base::text(changed ? TextId::HostKeyChangedTitle : TextId::ForwardKeyNotTrusted));
          },
          [](const states::SignInNeeded&) { return base::text_string(TextId::ForwardNotSignedIn); },
          [](const states::Failed& failed) { return failed.message; },
          [](const states::Reconnecting& waiting) {
            return base::text_format(TextId::ForwardReconnecting, {{"reason", waiting.reason}});
          },
      },
      state);
}

// 2 quiet, 1 wants the user, 0 plain.
std::uint8_t state_tone(const ForwardState& state) {
  // Off has to be tested apart from the running states. What is left after both tests is
  // HostKeyNeeded, SignInNeeded and Failed, which give 1.
  if (std::holds_alternative<states::Off>(state)) return 2;
  if (is_running(state)) return 0;
  return 1;
}

TextId kind_label(ForwardKind kind) {
  switch (kind) {
    case ForwardKind::Local: return TextId::ForwardKindLocal;
    case ForwardKind::Remote: return TextId::ForwardKindRemote;
    case ForwardKind::Proxy: return TextId::ForwardKindProxy;
  }
  // Reached only by a value outside the three enumerators. Leaving out a default lets the compiler
  // warn when a new kind has no case.
  return TextId::ForwardKindLocal;
}

// A jump host named by the state, else the forward's own server.
std::uint64_t sign_in_server_of(const SavedForward& forward, const states::SignInNeeded& waiting) {
  // With a forward on server 5 whose state names jump host 9 this gives 9, so the sign-in page
  // opens for 9 and start_signed_in() later matches on 9 as well.
  return waiting.server ? waiting.server->id : forward.server_id;
}

std::string loopback_address(const SavedForward& forward) { return "127.0.0.1:" + std::to_string(forward.port); }

// Builds a question whose button sends the confirm code back to handle_action() with the same row.
// Delete on row 2 thus returns as kDeleteConfirmed with selection 2.
AppAction ask(std::string title, std::string message, TextId button, std::optional<std::size_t> row,
              std::uint8_t confirm) {
  return AppAction::Prompt{std::move(title), std::move(message), base::text_string(button),
                           PromptAction::RunPageAction{row, forward_page_action(confirm)}};
}

}  // namespace

ForwardsPage::ForwardsPage(std::shared_ptr<transport::SshServices> services,
                           std::optional<transport::ServerListEntry> server)
    : services_(std::move(services)) {
  if (server) {
    scope_ = server->id;
    title_ = base::text_format(TextId::PortForwardingServerTitle, {{"name", server->name}});
  } else {
    title_ = base::text_string(TextId::PortForwardingTitle);
  }
  // Comes last because reload() filters by scope_.
  reload();
}

// Rebuilds the server names first, since the sort below looks them up, then the rows. The banner
// is touched only when the forwards cannot be listed, so a message set just before a reload
// survives a successful one.
void ForwardsPage::reload() {
  server_names_.clear();
  if (auto servers = services_->catalog().list_servers()) {
    for (const transport::ServerListEntry& server : *servers) server_names_.emplace(server.id, server.name);
  }
  auto listed = services_->forwards().list_forwards();
  if (!listed) {
    // Old rows are dropped on failure, so no command can reach a forward from an outdated list.
    rows_.clear();
    set_error(std::move(listed.error()));
    return;
  }
  std::vector<SavedForward> rows;
  for (SavedForward& forward : *listed) {
    // Without a scope every forward is kept; with one, only those of that server.
    if (!scope_ || forward.server_id == *scope_) rows.push_back(std::move(forward));
  }
  // Names compare in upper case, so "box" and "Box" count as equal and their forwards are ordered
  // together by port, then by id. A forward whose server is not in the map has an empty key and
  // sorts first.
  const auto server_key = [&](const SavedForward& forward) { return base::ascii_upper_text(server_name(forward)); };
  std::stable_sort(rows.begin(), rows.end(), [&](const SavedForward& a, const SavedForward& b) {
    const std::string ka = server_key(a);
    const std::string kb = server_key(b);
    if (ka != kb) return ka < kb;
    if (a.port != b.port) return a.port < b.port;
    return a.id < b.id;
  });
  rows_ = std::move(rows);
}

std::string ForwardsPage::server_name(const SavedForward& forward) const {
  // Uses find() so that an unknown id gives an empty string and adds no entry to the map.
  const auto name = server_names_.find(forward.server_id);
  return name == server_names_.end() ? std::string() : name->second;
}

void ForwardsPage::set_error(std::string text) {
  banner_ = std::move(text);
  banner_is_error_ = true;
}

ForwardState ForwardsPage::state_of(const SavedForward& forward) const {
  return services_->forwards().forward_state(forward);
}

void ForwardsPage::start(const SavedForward& forward) {
  // Forgetting the announced failure lets a second failure of the same forward show its message
  // again. The user_started mark is what later allows next_forward_prompt() to raise a question
  // for it.
  shared_->announced_failures.erase(forward.id);
  shared_->user_started.insert(forward.id);
  if (auto started = services_->forwards().start_forward(forward.id); !started) {
    set_error(std::move(started.error()));
    return;
  }
  reload();
}

void ForwardsPage::stop(const SavedForward& forward) {
  // The error is set before the reload, which leaves it in place unless the listing fails too.
  if (auto stopped = services_->forwards().stop_forward(forward.id); !stopped) set_error(std::move(stopped.error()));
  reload();
}

PageAction ForwardsPage::refresh_action() const { return forward_page_action(code::kRefresh); }

std::optional<Banner> ForwardsPage::banner() const {
  if (!banner_) return std::nullopt;
  return Banner{*banner_, banner_is_error_ ? Banner::kWarning : Banner::kInfo};
}

std::vector<ListItem> ForwardsPage::list_items() const {
  std::vector<ListItem> items;
  items.reserve(rows_.size());
  for (const SavedForward& forward : rows_) {
    // Read once per row, so that the text and the tone describe the same moment even if the
    // forward changes meanwhile.
    const ForwardState state = state_of(forward);
    std::vector<std::string> parts;
    const auto server = server_names_.find(forward.server_id);
    // A page for one server names it in the title, so its rows leave the name out: "box · On" in
    // the full list is just "On" there.
    if (!scope_ && server != server_names_.end()) parts.push_back(server->second);
    parts.push_back(state_text(state));
    // A named forward also gets its description, placed after the state.
    if (!forward.name.empty()) parts.push_back(transport::forward_description(forward));
    std::string detail;
    for (const std::string& part : parts) {
      if (!detail.empty()) detail += " · ";
      detail += part;
    }
    ListItem item;
    item.title = transport::forward_label(forward);
    item.key = std::to_string(forward.id);
    item.detail = std::move(detail);
    item.subtitle = base::ascii_upper_text(base::text(kind_label(forward.kind)));
    item.style[0] = state_tone(state);
    items.push_back(std::move(item));
  }
  return items;
}

std::string ForwardsPage::empty_message() const {
  // With no server there is nothing to attach a forward to, so the text asks for a server first.
  // buttons() hides Add by the same test.
  return base::text_string(server_names_.empty() ? TextId::AddServerBeforeForward
                                                 : TextId::NoForwardsYet);
}

std::vector<FooterButton> ForwardsPage::buttons() const {
  std::vector<FooterButton> buttons;
  if (!server_names_.empty()) {
    // Add stands out only while the list is empty.
    buttons.push_back({forward_page_action(code::kAdd), base::text_string(TextId::Add),
                       rows_.empty() ? FooterButton::kPrimary : FooterButton::kPlain});
  }
  const bool any_running = std::any_of(rows_.begin(), rows_.end(),
                                       [&](const SavedForward& forward) { return is_running(state_of(forward)); });
  if (any_running) {
    buttons.push_back({forward_page_action(code::kStopAll), base::text_string(TextId::StopAll)});
  }
  return buttons;
}

// The same action serves every row. Start or stop is decided in handle_action() from the state at
// that moment, not from the one drawn.
PageAction ForwardsPage::item_action(std::size_t) const { return forward_page_action(code::kToggle); }

std::vector<MenuEntry> ForwardsPage::item_menu(std::size_t row) const {
  // A row past the end, such as one left over from a longer list, gets an empty menu.
  if (row >= rows_.size()) return {};
  const SavedForward& forward = rows_[row];
  const ForwardState state = state_of(forward);
  std::vector<MenuEntry> menu;
  const auto entry = [&](TextId label, std::uint8_t action) {
    menu.push_back({base::text_string(label), forward_page_action(action)});
  };
  if (is_running(state)) {
    entry(TextId::Stop, code::kStop);
  } else {
    entry(TextId::Start, code::kStart);
  }
  // The browser entry needs a local forward that is On; Starting and Reconnecting do not qualify.
  // handle_action() tests both again, because the state can change while the menu is open.
  if (forward.kind == ForwardKind::Local && std::holds_alternative<states::On>(state)) {
    entry(TextId::OpenInBrowser, code::kOpenInBrowser);
  }
  // Copying does not depend on the state, so the address can be taken before the forward is
  // started.
  if (forward.kind != ForwardKind::Remote) entry(TextId::CopyAddress, code::kCopyAddress);
  entry(TextId::Edit, code::kEdit);
  entry(TextId::Delete, code::kDelete);
  return menu;
}

PageAction ForwardsPage::command_action(std::uint8_t command) const {
  switch (command) {
    case 1: return forward_page_action(code::kEdit);
    case 2: return forward_page_action(code::kDelete);
    case 3: return forward_page_action(code::kRefresh);
    case 5: return forward_page_action(code::kCopyAddress);
    default: return {};
  }
}

// Each action of this family first clears the old banner, then acts on the row chosen by index.
// Actions of another family return before that and leave the banner alone.
AppAction ForwardsPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag != kForwardsFamily) return {};
  banner_.reset();
  std::optional<SavedForward> row;
  // A copy, not a reference: start() and stop() replace rows_ while the forward is still in use. A
  // missing or out-of-range selection leaves it empty, and the cases that need a row then do
  // nothing.
  if (selection && *selection < rows_.size()) row = rows_[*selection];
  switch (action.code) {
    case code::kToggle:
      if (!row) return {};
      if (is_running(state_of(*row))) {
        stop(*row);
      } else {
        start(*row);
      }
      return {};
    case code::kStart:
      if (row) start(*row);
      return {};
    case code::kStop:
      if (row) stop(*row);
      return {};
    case code::kStopAll: {
      // stop() reloads and so replaces rows_, which would invalidate a loop running over rows_
      // itself.
      const std::vector<SavedForward> rows = rows_;
      for (const SavedForward& forward : rows) {
        if (is_running(state_of(forward))) stop(forward);
      }
      return {};
    }
    case code::kCopyAddress: {
      if (!row || row->kind == ForwardKind::Remote) return {};
      const std::string address = loopback_address(*row);
      banner_ = base::text_format(TextId::CopiedAddress, {{"address", address}});
      banner_is_error_ = false;
      return AppAction::CopyText{address};
    }
    case code::kOpenInBrowser: {
      if (!row || row->kind != ForwardKind::Local || !std::holds_alternative<states::On>(state_of(*row))) return {};
      LaunchRequest request;
      request.applet = Applet::Browser;
      request.address = "http://" + loopback_address(*row);
      return AppAction::Launch{std::move(request)};
    }
    case code::kTrustKey: {
      if (!pending_trust_) return {};
      // Taking the prompt out makes a second Trust do nothing. The key saved is the one the
      // question was built from, whatever the states say by now.
      const ssh_client::SshHostKeyPrompt prompt = *std::exchange(pending_trust_, std::nullopt);
      if (auto trusted = services_->known_hosts().trust_host_key(prompt); !trusted) {
        set_error(std::move(trusted.error()));
        return {};
      }
      const std::vector<SavedForward> rows = rows_;
      // One answer serves every forward that waits on an equal prompt, including those that raised
      // no question themselves. The loop runs over a copy because start() reloads.
      for (const SavedForward& forward : rows) {
        const ForwardState state = state_of(forward);
        const auto* waiting = std::get_if<states::HostKeyNeeded>(&state);
        if (waiting != nullptr && waiting->prompt == prompt) start(forward);
      }
      return {};
    }
    case code::kAdd: return open_form(std::nullopt);
    case code::kEdit:
      if (!row) return {};
      return open_form(row);
    case code::kDelete: {
      if (!row) return {};
      const std::string label = base::emphasize(transport::forward_label(*row));
      // The question has its own wording for a forward that is still marked to run.
      const TextId body = is_running(state_of(*row)) ? TextId::DeleteRunningNamedForwardBody
                                                     : TextId::DeleteNamedForwardBody;
      return ask(base::text_string(TextId::DeleteForwardTitle),
                 base::text_format(body, {{"forward", label}}), TextId::Delete, selection,
                 code::kDeleteConfirmed);
    }
    case code::kDeleteConfirmed: {
      if (!row) return {};
      // The label used in the message comes from the copied row, so it is still there after the
      // forward has been removed and the list reloaded.
      if (auto removed = services_->forwards().remove_forward(row->id); removed) {
        banner_ = base::text_format(TextId::DeletedNamedForward,
                                    {{"forward", base::emphasize(transport::forward_label(*row))}});
        banner_is_error_ = false;
      } else {
        set_error(std::move(removed.error()));
      }
      reload();
      return {};
    }
    case code::kRefresh: reload(); return {};
    default: return {};
  }
}

// Opens the form for a given forward, or for a new one when none is given. With no servers, or
// when they cannot be listed, no form opens.
AppAction ForwardsPage::open_form(const std::optional<SavedForward>& forward) {
  auto servers = services_->catalog().list_servers();
  if (!servers || servers->empty()) return {};
  ForwardFormSetup setup;
  setup.servers = std::move(*servers);
  if (forward) {
    setup.forward = *forward;
    setup.running = is_running(state_of(*forward));
  } else {
    // A new forward starts on the page's own server, or on the first one listed when the page
    // shows all. front() is valid here because an empty list returned above.
    setup.forward.server_id = scope_.value_or(setup.servers.front().id);
  }
  // The form shares shared_ with this page, so its message and marks are here when on_resume()
  // runs.
  return AppAction::PushPage{std::make_unique<ForwardForm>(services_, shared_, std::move(setup))};
}

// The order matters: start_signed_in() walks the rows just loaded, and the form's message comes
// last so that it replaces a banner set by the two calls before it. Taking the message out shows
// it once.
void ForwardsPage::on_resume() {
  reload();
  start_signed_in();
  if (shared_->message) {
    banner_ = *std::exchange(shared_->message, std::nullopt);
    banner_is_error_ = false;
  }
}

void ForwardsPage::start_signed_in() {
  // Taking the flag out means one sign-in page is acted on at most once. If it closed without
  // success the flag is still false and nothing starts.
  const std::shared_ptr<bool> done = std::exchange(sign_in_done_, nullptr);
  if (!done || !*done) return;
  const std::vector<SavedForward> rows = rows_;
  for (const SavedForward& forward : rows) {
    const ForwardState state = state_of(forward);
    const auto* waiting = std::get_if<states::SignInNeeded>(&state);
    // Starts every forward that waits for the same server, jump hosts included, so one sign-in can
    // release several.
    if (waiting != nullptr && sign_in_server_of(forward, *waiting) == sign_in_server_) start(forward);
  }
}

AppAction ForwardsPage::resume_action() { return next_forward_prompt(); }

AppAction ForwardsPage::pending_effect() {
  reload();
  return next_forward_prompt();
}

// Walks all rows, updates the marks in shared_ from each state and returns at most one prompt or
// page. The first marked row in list order that waits for the user wins, so chosen and sign_in are
// never both set.
AppAction ForwardsPage::next_forward_prompt() {
  std::optional<ssh_client::SshHostKeyPrompt> chosen;
  std::optional<ssh_client::ServerRef> sign_in;
  for (const SavedForward& forward : rows_) {
    const ForwardState state = state_of(forward);
    const std::uint64_t id = forward.id;
    std::visit(base::Overloaded{
                   [&](const states::Starting&) { shared_->announced_failures.erase(id); },
                   [&](const states::HostKeyNeeded& waiting) {
                     shared_->announced_failures.erase(id);
                     // erase() runs before the other two tests, so a waiting forward spends its
                     // mark even when an earlier row has already won. A later call then finds no
                     // mark and stays silent until start() sets it again.
                     if (shared_->user_started.erase(id) != 0 && !chosen && !sign_in) chosen = waiting.prompt;
                   },
                   [&](const states::SignInNeeded& waiting) {
                     shared_->announced_failures.erase(id);
                     if (shared_->user_started.erase(id) != 0 && !chosen && !sign_in) {
                       sign_in = ssh_client::ServerRef{sign_in_server_of(forward, waiting),
                                                       waiting.server ? waiting.server->name : server_name(forward)};
                     }
                   },
                   [&](const states::Failed& failed) {
                     shared_->user_started.erase(id);
                     // insert() reports true only the first time. Forward 7 failing sets the
                     // banner once; later calls find 7 in the set and leave the banner as it is,
                     // until another state or a new start erases it.
                     if (shared_->announced_failures.insert(id).second) {
                       set_error(base::text_format(TextId::ActionError,
                                                   {{"what", base::emphasize(transport::forward_label(forward))},
                                                    {"error", failed.message}}));
                     }
                   },
                   [&](const auto&) {
                     shared_->announced_failures.erase(id);
                     shared_->user_started.erase(id);
                   },
               },
               state);
  }
  if (sign_in) {
    sign_in_server_ = sign_in->id;
    // Each page opened gets a fresh flag, so one left from an earlier page cannot count for this
    // one. It is shared, so it stays valid whichever page goes first.
    sign_in_done_ = std::make_shared<bool>(false);
    return AppAction::PushPage{
        std::make_unique<SignInPage>(services_, sign_in->id, sign_in->name, sign_in::SetFlag{sign_in_done_})};
  }
  if (!chosen) return {};
  // Kept for the Trust action, which carries only a code and no key.
  pending_trust_ = *chosen;
  return build_host_key_prompt(*chosen, PromptAction::RunPageAction{std::nullopt, forward_page_action(code::kTrustKey)});
}

PageOpener forwards_page_opener(std::shared_ptr<transport::SshServices> services) {
  return [services = std::move(services)](const LaunchRequest&) -> std::unique_ptr<Page> {
    // Without services no page is built. Otherwise each launch gets a new page over all servers,
    // and the request itself is not looked at.
    if (services == nullptr) return nullptr;
    return std::make_unique<ForwardsPage>(services, std::nullopt);
  };
}

}  // namespace vexa::app
