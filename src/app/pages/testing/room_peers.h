// RoomPeers: the peers the pages room's features take, built over a stand-in context for a
// feature tested alone: the keys and shortcuts, the docks' chrome, dividers and tab drag, the
// find bar, the menu, the page stacks, the prompts, the browser panes (none is made), the
// tooltips and the session commands. The commands they send are recorded, not carried out; no
// transfer starts.
#pragma once

#include <memory>

#include "app/browser/browser_panes.h"
#include "app/dock/dock_chrome.h"
#include "app/dock/dock_dividers.h"
#include "app/dock/dock_tab_drag.h"
#include "app/dock/pinned_view.h"
#include "app/input/key_routing.h"
#include "app/input/shortcut_bindings.h"
#include "app/model/font_sizes.h"
#include "app/model/testing/recorded_commands.h"
#include "app/model/testing/stand_in_context.h"
#include "app/model/transfer_queue.h"
#include "app/pages/chrome_tooltips.h"
#include "app/pages/page_stacks.h"
#include "app/pages/popup_menu.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/session_commands.h"
#include "app/pages/status_buttons.h"
#include "app/terminal_view/find_bar.h"
#include "transport/local_files.h"

namespace vexa::app::testing {

struct RoomPeers {
  explicit RoomPeers(StandInContext& stand_in) : context(stand_in) {}
  RoomPeers(const RoomPeers&) = delete;
  RoomPeers& operator=(const RoomPeers&) = delete;

  StandInContext& context;
  RecordedCommands commands;
  KeyRouting keys;
  ShortcutBindings shortcuts{KeyboardStyle::Standard, false};
  FontSizes fonts;
  PinnedView pinned{context, commands};
  DockChrome chrome{context, commands, fonts, pinned};
  DockGesture gesture;
  DockDividers dividers{context, commands, chrome, gesture};
  DockTabDrag tab_drag{context, commands, fonts, gesture, chrome, dividers, pinned};
  FindBar find_bar{context, shortcuts, {}};
  PopupMenu menu{context, commands};
  PageStacks pages{context, menu, keys, fonts, commands};
  PromptQueue prompts{context, keys, menu, pages, commands};
  BrowserPanes browser{nullptr, context.sender(), {}};
  ChromeTooltips tooltips{context, {pinned, chrome, dividers, tab_drag, find_bar, prompts, menu,
                                    shortcuts, fonts, browser, pages}};
  TransferQueue transfers{std::make_shared<transport::PosixLocalFiles>(), [] {}, context.clock()};
  StatusFocus status_focus;
  SessionCommands sessions{context, nullptr, transfers, status_focus, nullptr, commands};
};

}  // namespace vexa::app::testing
