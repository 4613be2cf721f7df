/*
 * Builds the popup menus for a tab, for a new tab and for settings, and carries out the tab and
 * launch entries chosen from them. An entry carries its action as data, so nothing about the tab
 * is held while the menu is open: run_tab_menu looks the session up again by id and returns false
 * when it is gone. Work is then handed to the part that owns it or sent as an AppCommand. Entries
 * that act on the tab's view, start a launch or move the tab focus it first, and whatever they
 * need from the dock tree is read before that.
 */
#include "app/pages/tab_menus.h"
#include "app/model/window_state.h"

#include <algorithm>

#include "app/browser/browser_bar.h"
#include "app/browser/browser_panes.h"
#include "app/dock/pinned_view.h"
#include "app/input/shortcut_pages.h"
#include "app/model/session_ops.h"
#include "app/pages/close_prompts.h"
#include "app/dock/dock_tab_drag.h"
#include "app/pages/launches.h"
#include "app/pages/popup_menu.h"
#include "app/pages/session_commands.h"
#include "app/pages/session_details.h"
#include "app/pages/tab_rename.h"
#include "app/pages/touch_key_bar.h"
#include "app/terminal_view/find_bar.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// The item names its tab by session id and not by position, so a choice still reaches the right
// tab if tabs moved while the menu was open.
MenuItem tab_item(base::TextId label, SessionId session, TabMenuCommand command, bool enabled,
                  bool separator, std::optional<std::string> shortcut = std::nullopt) {
  return {base::text_string(label), std::move(shortcut),
          MenuAction{MenuAction::TabMenu{session, command}}, enabled, separator};
}

std::vector<MenuItem> launcher_items(std::vector<LauncherEntry> entries) {
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    LauncherEntry& entry = entries[i];
    // A line goes above an entry whose group differs from the one before: groups A, A, B put it
    // above the third. The previous entry's title and request have been moved out by now, but its
    // group is still readable.
    const bool separator = i > 0 && entries[i - 1].group != entry.group;
    items.push_back({std::move(entry.title), std::nullopt,
                     MenuAction{MenuAction::Launch{std::move(entry.request)}}, true, separator});
  }
  return items;
}

// The SSH server a tab's session reaches, when it is one.
SshLaunch ssh_server_of(const Session& session) {
  if (!session.origin) return nullptr;
  // An origin that targets something other than SSH gives null as well; callers test the result
  // before using it.
  const auto* ssh = std::get_if<SshLaunch>(&session.origin->target);
  return ssh != nullptr ? *ssh : nullptr;
}

// An anchor of no size at the point. Negative coordinates are raised to 0 before the conversion to
// unsigned, so x = -3.5 anchors at 0.
render::PixelRect point_anchor(double x, double y) {
  return {render::trunc_to_u32(std::max(x, 0.0)), render::trunc_to_u32(std::max(y, 0.0)), 0, 0};
}

}  // namespace

std::optional<std::string> TabMenus::shortcut_label(CommandId command) const {
  return command_keys_label(parts_.shortcuts, context_.settings().menu_shortcuts, command);
}

// Items are added in display order, each with its own enabled flag, and the layout outside desktop
// mode then drops the disabled ones. The enabling conditions here and the checks in run_tab_menu
// belong together: change one and look at the other.
bool TabMenus::open_tab_menu(const DockPath& path, std::size_t index, double x, double y) {
  const WindowState& state = context_.window_state();
  const DockLeaf* leaf = leaf_at_path(state.dock_root, path);
  if (leaf == nullptr || index >= leaf->sessions.size()) return false;
  const Session& session = leaf->sessions[index];
  const std::size_t count = leaf->sessions.size();
  const bool acts = session.kind != SessionKind::Home;
  // False in one case only: outside desktop mode, when the Home tab is the last session left.
  const bool closable = state.desktop_mode || count_sessions(state.dock_root) > 1 ||
                        session.kind != SessionKind::Home;
  std::vector<MenuItem> items;
  // The same test guards the Files command in run_tab_menu.
  if (ssh_server_of(session)) {
    items.push_back(tab_item(base::TextId::Files, session.id, TabMenuCommand::Files, true, false));
  }
  items.push_back(tab_item(base::TextId::Find, session.id, TabMenuCommand::Find,
                           is_terminal(session), false,
                           shortcut_label(CommandId::SearchFind)));
  if (!state.desktop_mode && session.kind == SessionKind::Terminal) {
    items.push_back(tab_item(
        session.finger_mouse ? base::TextId::FingerAsTouch : base::TextId::FingerAsMouse,
        session.id, TabMenuCommand::FingerMode, true, false));
  }
  if (session.kind == SessionKind::Browser) {
    const auto bar = parts_.browser_bars.states().find(session.id.value);
    // A browser session without a stored bar state counts as having its bar visible, so the entry
    // offers to hide it.
    const bool hidden = bar != parts_.browser_bars.states().end() && bar->second.hidden;
    items.push_back(tab_item(hidden ? base::TextId::ShowAddressBar : base::TextId::HideAddressBar,
                             session.id, TabMenuCommand::AddressBar, true, false));
  }
  items.push_back(tab_item(base::TextId::Rename, session.id, TabMenuCommand::Rename, true, false));
  items.push_back(tab_item(base::TextId::Info, session.id, TabMenuCommand::Info,
                           has_session_details(session), false));
  // With the pinned view off, the entry turns it on for this tab and needs a second session to be
  // enabled. With the view on it is enabled for any tab and names the change to this tab's pin.
  base::TextId pin = base::TextId::PinOnlyThis;
  if (parts_.pinned_view.on())
    pin = session.pinned ? base::TextId::SendToBackground : base::TextId::Pin;
  items.push_back(tab_item(pin, session.id, TabMenuCommand::Pin,
                           parts_.pinned_view.on() || count_sessions(state.dock_root) >= 2, false,
                           shortcut_label(CommandId::PinToggleTab)));
  items.push_back(
      tab_item(session.muted ? base::TextId::UnmuteNotifications : base::TextId::MuteNotifications,
               session.id, TabMenuCommand::Mute, acts, false,
               shortcut_label(CommandId::TabToggleMute)));
  items.push_back(tab_item(base::TextId::Close, session.id, TabMenuCommand::Close, closable, true,
                           shortcut_label(CommandId::TabClose)));
  items.push_back(tab_item(base::TextId::CloseOthers, session.id, TabMenuCommand::CloseOthers,
                           count >= 2, false));
  // Needs a tab after this one: with 3 tabs it is enabled at index 0 and 1, not at 2.
  items.push_back(tab_item(base::TextId::CloseTabsToRight, session.id,
                           TabMenuCommand::CloseToTheRight, index + 1 < count, false));
  // While the pinned-only view is on, no tab moves.
  const bool moves = !parts_.pinned_view.on();
  // A dock's sole tab can still move when the layout shows another dock. The four entries below
  // stay within the dock, so they look at the index and count alone.
  items.push_back(tab_item(base::TextId::MoveTab, session.id, TabMenuCommand::Move,
                           moves && (count >= 2 || state.dock_layout.size() >= 2), true));
  items.push_back(tab_item(base::TextId::MoveLeft, session.id, TabMenuCommand::MoveLeft,
                           moves && index > 0, false));
  items.push_back(tab_item(base::TextId::MoveRight, session.id, TabMenuCommand::MoveRight,
                           moves && index + 1 < count, false));
  items.push_back(tab_item(base::TextId::MoveToStart, session.id, TabMenuCommand::MoveToStart,
                           moves && index > 0, false));
  items.push_back(tab_item(base::TextId::MoveToEnd, session.id, TabMenuCommand::MoveToEnd,
                           moves && index + 1 < count, false));
  if (!state.desktop_mode) {
    // A separator belongs to its item and goes with it, yet no group loses its line while keeping
    // entries. When Close is disabled there is one session in all, so both entries after it are
    // disabled; when Move is disabled, so are the four after it.
    std::erase_if(items, [](const MenuItem& item) { return !item.enabled; });
  }
  return parts_.menu.open(point_anchor(x, y), std::move(items));
}

bool TabMenus::open_new_tab_menu(double x, double y) {
  // The containers page opens once its opener is registered.
  const bool containers = parts_.launches.has_opener(Applet::Containers);
  // new_tab_entries gets what is available now, and openable filters its list before the items are
  // made, so the menu reflects the moment it opens.
  return parts_.menu.open(point_anchor(x, y),
                          launcher_items(parts_.launches.openable(new_tab_entries(
                              context_.platform().local_shells(), parts_.browser.available(),
                              containers, parts_.close_prompts.running_forward_count()))));
}

bool TabMenus::open_settings_menu(std::optional<render::PixelRect> button) {
  const WindowState& state = context_.window_state();
  const std::uint32_t mode = state.desktop_mode ? 1u : 0u;
  // The palette first, with its keys; then the settings pages under their heading.
  std::vector<MenuItem> items;
  items.push_back({base::text_string(base::TextId::QuickAccessButton),
                   shortcut_label(CommandId::PaletteOpen),
                   MenuAction{MenuAction::Command{CommandId::PaletteOpen}}, true, false});
  // The heading is a disabled item with a line above it. The first settings page after it gets no
  // line, because launcher_items never separates its first entry.
  items.push_back({base::text_string(base::TextId::FocusListSettings), std::nullopt,
                   MenuAction{MenuAction::Heading{}}, false, true});
  for (MenuItem& item : launcher_items(
           parts_.launches.openable(settings_entries(mode, parts_.browser.available())))) {
    items.push_back(std::move(item));
  }
  // Without a button to hang from, as when no rectangle is passed, the menu opens at the last
  // cursor position.
  return parts_.menu.open(button.value_or(point_anchor(state.last_cursor_x, state.last_cursor_y)),
                          std::move(items));
}

// Collects session ids, which stay valid as names if positions shift later. At position 1 of four
// tabs, Others takes tabs 0, 2 and 3, and ToTheRight takes 2 and 3. The ssh count covers just the
// tabs collected.
std::optional<TabsToClose> TabMenus::tabs_to_close(const DockPath& path, std::size_t position,
                                                   CloseScope scope) const {
  const DockLeaf* leaf = leaf_at_path(context_.window_state().dock_root, path);
  if (leaf == nullptr) return std::nullopt;
  TabsToClose out;
  for (std::size_t i = 0; i < leaf->sessions.size(); ++i) {
    const bool keep = scope == CloseScope::Others ? i != position : i > position;
    if (!keep) continue;
    out.sessions.push_back(leaf->sessions[i].id);
    if (leaf->sessions[i].is_ssh) ++out.ssh;
  }
  if (out.sessions.empty()) return std::nullopt;
  return out;
}

bool TabMenus::run_tab_menu(const MenuAction::TabMenu& entry) {
  const WindowState& state = context_.window_state();
  const auto found = find_session_path(state.dock_root, entry.session);
  if (!found) return false;
  // These refer to the local search result, so they keep their values when focusing changes the
  // window state.
  const auto& [path, index] = *found;
  const DockLeaf* leaf = leaf_at_path(state.dock_root, path);
  switch (entry.command) {
    case TabMenuCommand::Find:
      context_.focus_session(path, index);
      return parts_.find_bar.open();
    case TabMenuCommand::AddressBar:
      return parts_.browser_bars.toggle(entry.session);
    case TabMenuCommand::Mute:
      return commands_.send(AppCommand::ToggleMute{entry.session});
    case TabMenuCommand::Pin:
      return parts_.pinned_view.pin_only(entry.session);
    case TabMenuCommand::Rename:
      context_.focus_session(path, index);
      return parts_.tab_rename.begin(path, index);
    case TabMenuCommand::Info:
      context_.focus_session(path, index);
      return parts_.session_commands.show_info(entry.session);
    case TabMenuCommand::Files: {
      // As the launcher's Files opens the server's remote folders.
      const SshLaunch server = ssh_server_of(leaf->sessions[index]);
      if (!server) return false;
      LaunchRequest request;
      request.title = leaf->sessions[index].origin->label;
      request.applet = Applet::RemoteFiles;
      request.target = LaunchTarget{server};
      context_.focus_session(path, index);
      // Read after focusing, so the launch is aimed at the dock that holds this tab and not the
      // one focused before.
      request.dock_target = state.focused_path;
      return commands_.send(AppCommand::Launch{std::move(request)});
    }
    case TabMenuCommand::FingerMode:
      context_.focus_session(path, index);
      return parts_.key_bar.toggle_finger_mouse(entry.session);
    case TabMenuCommand::Close:
      return commands_.send(AppCommand::ConfirmCloseTab{path, index});
    case TabMenuCommand::Move:
      context_.focus_session(path, index);
      return parts_.tab_drag.begin_move(entry.session);
    // A destination is an insertion place counted before the tab is taken out.
    case TabMenuCommand::MoveLeft:
    case TabMenuCommand::MoveRight:
    case TabMenuCommand::MoveToStart:
    case TabMenuCommand::MoveToEnd: {
      if (parts_.pinned_view.on()) return false;
      const std::size_t count = leaf->sessions.size();
      const bool left =
          entry.command == TabMenuCommand::MoveLeft || entry.command == TabMenuCommand::MoveToStart;
      // Stops at the ends of the strip: nothing moves left from index 0 or right from the last
      // place. This also keeps index - 1 below from wrapping around, as the index is unsigned.
      if (left ? index == 0 : index + 1 >= count) return false;
      // With tabs A B C D and B at index 1, MoveLeft gives 0 and MoveRight gives 3, the place
      // before D, since B itself still counts: the result is A C B D. MoveToEnd keeps the initial
      // value 4, past the last tab.
      std::size_t to = count;
      if (entry.command == TabMenuCommand::MoveLeft) to = index - 1;
      if (entry.command == TabMenuCommand::MoveRight) to = index + 2;
      if (entry.command == TabMenuCommand::MoveToStart) to = 0;
      const DockPath where = path;
      context_.focus_session(where, index);
      return commands_.send(AppCommand::MoveTab{where, index, to});
    }
    case TabMenuCommand::CloseOthers:
    case TabMenuCommand::CloseToTheRight: {
      const CloseScope scope = entry.command == TabMenuCommand::CloseOthers
                                   ? CloseScope::Others
                                   : CloseScope::ToTheRight;
      // The tabs are picked now, not when the menu opened, so tabs added or closed in between are
      // accounted for.
      TabsToClose tabs = tabs_to_close(path, index, scope).value_or(TabsToClose{});
      return commands_.send(AppCommand::ConfirmCloseTabs{std::move(tabs.sessions), tabs.ssh});
    }
  }
  return false;
}

bool TabMenus::run_launch_entry(const MenuAction::Launch& entry) {
  // An entry without a request is the one that quits the app.
  if (!entry.request) return commands_.send(AppCommand::Quit{});
  LaunchRequest request = *entry.request;
  // The dock is filled in on a copy at the moment of choice, so the launch goes to the dock
  // focused then; the menu's entry stays as it was.
  request.dock_target = context_.window_state().focused_path;
  return commands_.send(AppCommand::Launch{std::move(request)});
}

}  // namespace vexa::app
