// The menus of the tab band: a tab's own menu (an SSH tab's files, find, the finger mode, rename,
// the session's details, pin, mute, closing it or its neighbours, moving it), the new-tab menu
// of everything the launcher offers, and the application menu (the palette, then the settings
// pages). Their entries name sessions, not positions, so a tab that moved while the menu was
// open is still the one acted on.
#include <algorithm>

#include "app/app.h"
#include "app/pages/session_details.h"
#include "base/text.h"

namespace vexa::app {

namespace {

MenuItem tab_item(base::TextId label, SessionId session, TabMenuCommand command, bool enabled,
                  bool separator, std::optional<std::string> shortcut = std::nullopt) {
  return {base::text_string(label), std::move(shortcut),
          MenuAction{MenuAction::TabMenu{session, command}}, enabled, separator};
}

std::vector<MenuItem> launcher_items(std::vector<LauncherEntry> entries) {
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    LauncherEntry& entry = entries[i];
    const bool separator = i > 0 && entries[i - 1].group != entry.group;
    items.push_back({std::move(entry.title), std::nullopt,
                     MenuAction{MenuAction::Launch{std::move(entry.request)}}, true, separator});
  }
  return items;
}

// The SSH server a tab's session reaches, when it is one.
SshLaunch ssh_server_of(const Session& session) {
  if (!session.origin) return nullptr;
  const auto* ssh = std::get_if<SshLaunch>(&session.origin->target);
  return ssh != nullptr ? *ssh : nullptr;
}

render::PixelRect point_anchor(double x, double y) {
  return {render::trunc_to_u32(std::max(x, 0.0)), render::trunc_to_u32(std::max(y, 0.0)), 0, 0};
}

}  // namespace

bool App::open_tab_menu(const DockPath& path, std::size_t index, double x, double y) {
  const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  const Session& session = leaf->sessions[index];
  const std::size_t count = leaf->sessions.size();
  const bool acts = session.kind != SessionKind::Home;
  const bool closable = window_state_.desktop_mode || count_sessions(window_state_.dock_root) > 1 ||
                        session.kind != SessionKind::Home;
  std::vector<MenuItem> items;
  if (ssh_server_of(session)) {
    items.push_back(tab_item(base::TextId::Files, session.id, TabMenuCommand::Files, true, false));
  }
  items.push_back(tab_item(base::TextId::Find, session.id, TabMenuCommand::Find,
                           is_terminal(session), false, shortcut_label(CommandId::SearchFind)));
  if (!window_state_.desktop_mode && session.kind == SessionKind::Terminal) {
    items.push_back(tab_item(
        key_bar_.finger_mouse() ? base::TextId::FingerAsTouch : base::TextId::FingerAsMouse,
        session.id, TabMenuCommand::FingerMode, true, false));
  }
  if (session.kind == SessionKind::Browser) {
    const auto bar = browser_bars_.states().find(session.id.value);
    const bool hidden = bar != browser_bars_.states().end() && bar->second.hidden;
    items.push_back(tab_item(hidden ? base::TextId::ShowAddressBar : base::TextId::HideAddressBar, session.id,
                             TabMenuCommand::AddressBar, true, false));
  }
  items.push_back(tab_item(base::TextId::Rename, session.id, TabMenuCommand::Rename, true, false));
  items.push_back(tab_item(base::TextId::Info, session.id, TabMenuCommand::Info,
                           has_session_details(session), false));
  base::TextId pin = base::TextId::PinOnlyThis;
  if (pinned_view_on()) pin = session.pinned ? base::TextId::SendToBackground : base::TextId::Pin;
  items.push_back(tab_item(pin, session.id, TabMenuCommand::Pin,
                           pinned_view_on() || count_sessions(window_state_.dock_root) >= 2, false,
                           shortcut_label(CommandId::PinToggleTab)));
  items.push_back(tab_item(session.muted ? base::TextId::UnmuteNotifications
                                         : base::TextId::MuteNotifications,
                           session.id, TabMenuCommand::Mute, acts, false,
                           shortcut_label(CommandId::TabToggleMute)));
  items.push_back(tab_item(base::TextId::Close, session.id, TabMenuCommand::Close, closable, true,
                           shortcut_label(CommandId::TabClose)));
  items.push_back(tab_item(base::TextId::CloseOthers, session.id, TabMenuCommand::CloseOthers,
                           count >= 2, false));
  items.push_back(tab_item(base::TextId::CloseTabsToRight, session.id,
                           TabMenuCommand::CloseToTheRight, index + 1 < count, false));
  // While the pinned-only view is on, no tab moves.
  const bool moves = !pinned_view_on();
  items.push_back(tab_item(base::TextId::MoveTab, session.id, TabMenuCommand::Move,
                           moves && (count >= 2 || window_state_.dock_layout.size() >= 2), true));
  items.push_back(tab_item(base::TextId::MoveLeft, session.id, TabMenuCommand::MoveLeft,
                           moves && index > 0, false));
  items.push_back(tab_item(base::TextId::MoveRight, session.id, TabMenuCommand::MoveRight,
                           moves && index + 1 < count, false));
  items.push_back(tab_item(base::TextId::MoveToStart, session.id, TabMenuCommand::MoveToStart,
                           moves && index > 0, false));
  items.push_back(tab_item(base::TextId::MoveToEnd, session.id, TabMenuCommand::MoveToEnd,
                           moves && index + 1 < count, false));
  if (!window_state_.desktop_mode) {
    std::erase_if(items, [](const MenuItem& item) { return !item.enabled; });
  }
  return open_menu(point_anchor(x, y), std::move(items));
}

std::vector<LauncherEntry> App::openable(std::vector<LauncherEntry> entries) const {
  // A page no opener is registered for would open nothing: its entry is not offered.
  std::erase_if(entries, [&](const LauncherEntry& entry) {
    if (!entry.request) return false;
    const Applet applet = entry.request->applet;
    return applet != Applet::Terminal && applet != Applet::Browser && !launches_.has_opener(applet);
  });
  return entries;
}

bool App::open_new_tab_menu(double x, double y) {
  // The containers page opens once its opener is registered.
  const bool containers = launches_.has_opener(Applet::Containers);
  return open_menu(point_anchor(x, y),
                   launcher_items(openable(new_tab_entries(platform_->local_shells(),
                                                           browser_.available(), containers,
                                                           running_forward_count()))));
}

bool App::open_settings_menu(std::optional<render::PixelRect> button) {
  const std::uint32_t mode = window_state_.desktop_mode ? 1u : 0u;
  // The palette first, with its keys; then the settings pages under their heading.
  std::vector<MenuItem> items;
  items.push_back({base::text_string(base::TextId::QuickAccessButton),
                   shortcut_label(CommandId::PaletteOpen),
                   MenuAction{MenuAction::Command{CommandId::PaletteOpen}}, true, false});
  items.push_back({base::text_string(base::TextId::FocusListSettings), std::nullopt,
                   MenuAction{MenuAction::Heading{}}, false, true});
  for (MenuItem& item : launcher_items(openable(settings_entries(mode, browser_.available())))) {
    items.push_back(std::move(item));
  }
  return open_menu(button.value_or(point_anchor(window_state_.last_cursor_x,
                                                window_state_.last_cursor_y)),
                   std::move(items));
}

bool App::run_tab_menu(const MenuAction::TabMenu& entry) {
  const auto found = find_session_path(window_state_.dock_root, entry.session);
  if (!found) return false;
  const auto& [path, index] = *found;
  const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, path);
  const auto neighbours = [&](std::size_t from) {
    std::vector<SessionId> ids;
    std::size_t ssh = 0;
    for (std::size_t i = from; i < leaf->sessions.size(); ++i) {
      if (i == index) continue;
      ids.push_back(leaf->sessions[i].id);
      if (leaf->sessions[i].is_ssh) ++ssh;
    }
    return std::pair{std::move(ids), ssh};
  };
  switch (entry.command) {
    case TabMenuCommand::Find:
      focus_session(path, index);
      return find_bar_.open();
    case TabMenuCommand::AddressBar:
      return browser_bars_.toggle(entry.session);
    case TabMenuCommand::Mute: return toggle_session_mute(entry.session);
    case TabMenuCommand::Pin: return pin_only(entry.session);
    case TabMenuCommand::Rename:
      focus_session(path, index);
      return tab_rename_.begin(path, index);
    case TabMenuCommand::Info:
      focus_session(path, index);
      return show_session_info(entry.session);
    case TabMenuCommand::Files: {
      // As the launcher's Files opens the server's remote folders.
      const SshLaunch server = ssh_server_of(leaf->sessions[index]);
      if (!server) return false;
      LaunchRequest request;
      request.title = leaf->sessions[index].origin->label;
      request.applet = Applet::RemoteFiles;
      request.target = LaunchTarget{server};
      focus_session(path, index);
      request.dock_target = window_state_.focused_path;
      return launch(std::move(request));
    }
    case TabMenuCommand::FingerMode:
      focus_session(path, index);
      key_bar_.press(render::KeyBarKind::PointerMode);
      return true;
    case TabMenuCommand::Close: return confirm_close_tab(path, index);
    case TabMenuCommand::Move:
      focus_session(path, index);
      return begin_tab_move(entry.session);
    // A destination is an insertion place counted before the tab is taken out.
    case TabMenuCommand::MoveLeft:
    case TabMenuCommand::MoveRight:
    case TabMenuCommand::MoveToStart:
    case TabMenuCommand::MoveToEnd: {
      if (pinned_view_on()) return false;
      const std::size_t count = leaf->sessions.size();
      const bool left = entry.command == TabMenuCommand::MoveLeft ||
                        entry.command == TabMenuCommand::MoveToStart;
      if (left ? index == 0 : index + 1 >= count) return false;
      std::size_t to = count;
      if (entry.command == TabMenuCommand::MoveLeft) to = index - 1;
      if (entry.command == TabMenuCommand::MoveRight) to = index + 2;
      if (entry.command == TabMenuCommand::MoveToStart) to = 0;
      const DockPath where = path;
      focus_session(where, index);
      return move_session_to(where, index, to);
    }
    case TabMenuCommand::CloseOthers: {
      auto [ids, ssh] = neighbours(0);
      return confirm_close_tabs(std::move(ids), ssh);
    }
    case TabMenuCommand::CloseToTheRight: {
      auto [ids, ssh] = neighbours(index + 1);
      return confirm_close_tabs(std::move(ids), ssh);
    }
  }
  return false;
}

bool App::run_launch_entry(const MenuAction::Launch& entry) {
  if (!entry.request) {
    if (request_quit()) push_app_event(sender_, AppEvent::Quit{QuitReason::Close});
    return true;
  }
  LaunchRequest request = *entry.request;
  request.dock_target = window_state_.focused_path;
  return launch(std::move(request));
}

}  // namespace vexa::app
