// What the chrome's tooltips (pages/chrome_tooltips.h) show: the keys of a command, and a chrome
// part's text, which for a tab is its whole title over its status lines.
#include <algorithm>

#include "app/app.h"
#include "app/input/shortcut_pages.h"
#include "app/model/session_attention.h"
#include "app/model/session_status.h"
#include "app/pages/close_prompts.h"
#include "base/markup.h"
#include "base/text.h"

namespace vexa::app {
namespace {

// A title longer than any card is cut before it is shaped.
constexpr std::size_t kHoverTitleBytes = 1024;

// Keeps at most kHoverTitleBytes and never splits a UTF-8 character. If a three-byte character
// fills bytes 1022 to 1024, text[1024] is a continuation byte, so end steps back to 1022, the lead
// byte, and the whole character is left out.
std::string cut_for_card(std::string_view text) {
  std::size_t end = std::min(text.size(), kHoverTitleBytes);
  // text[end] is the first byte left out, so it may be read only when something is left out; text
  // that fits skips the loop.
  if (end < text.size()) {
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  return std::string(text.substr(0, end));
}

// The session's status line, its notice, folder, progress and alert under the card's title,
// each cleaned of markup and cut like the title.
std::vector<render::TooltipLine> session_card_lines(const SessionSummary& summary) {
  using render::TooltipInk;
  // Failed maps to Danger and quiet to Muted; every other tone falls through to Accent, including
  // one added later.
  const auto ink = [](std::uint8_t tone) {
    if (tone == status_tone::kFailed) return TooltipInk::Danger;
    return tone == status_tone::kQuiet ? TooltipInk::Muted : TooltipInk::Accent;
  };
  std::vector<render::TooltipLine> lines;
  // Empty text adds no line. The cut counts raw bytes, before defuse_marks rewrites them.
  const auto add = [&](std::string_view text, TooltipInk shade) {
    if (!text.empty()) lines.push_back({base::defuse_marks(cut_for_card(text)), shade});
  };
  if (summary.status) add(*summary.status, ink(summary.status_tone));
  if (summary.notice) {
    add(summary.notice->text, ink(summary.notice->tone));
    // The detail belongs to its notice, so it shows only beneath one and stays muted whatever the
    // notice's tone.
    if (summary.notice->detail) add(*summary.notice->detail, TooltipInk::Muted);
  }
  if (summary.working_dir) add(*summary.working_dir, TooltipInk::Muted);
  if (summary.progress) add(summary.progress->text, ink(summary.progress->tone));
  if (summary.alert_message) add(*summary.alert_message, TooltipInk::Muted);
  return lines;
}

}  // namespace

std::optional<std::string> App::shortcut_label(CommandId command) const {
  // The menu setting governs tooltips too: with it off, a tip still shows its text but without
  // keys. A command with no binding gives the same empty result.
  if (!settings_.menu_shortcuts) return std::nullopt;
  const std::vector<KeyCombo>& combos = shortcuts_.bindings_of(command);
  if (combos.empty()) return std::nullopt;
  return shortcut_keys_text(combos, shortcuts_.style());
}

std::optional<OverlayTip> App::chrome_tip(const ChromePartTarget& part) const {
  using base::TextId;
  const auto tip = [](TextId id, std::optional<std::string> label) {
    return OverlayTip{base::text_string(id), std::move(label), {}};
  };
  // A kind that matches no case below gets no tip, so a new button stays silent until it has a
  // case here.
  switch (static_cast<render::ChromeButton>(part.kind)) {
    // A tab's hover card: its whole title (the tab may show it cut) over its live preview.
    case render::ChromeButton::Tab: {
      const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, part.path);
      // The path and index are checked against the current dock tree before use. With three
      // sessions, indexes 0 to 2 pass and 3 is refused.
      if (leaf == nullptr || part.index >= leaf->sessions.size()) return std::nullopt;
      const Session& session = leaf->sessions[part.index];
      return OverlayTip{base::defuse_marks(cut_for_card(session_display_title(session))), std::nullopt,
                        session_card_lines(session_status_line(session, base::clock_now(clock_)))};
    }
    case render::ChromeButton::TabClose: return tip(TextId::TooltipCloseTab, shortcut_label(CommandId::TabClose));
    case render::ChromeButton::TabPin: {
      const DockLeaf* leaf = leaf_at_path(window_state_.dock_root, part.path);
      // Keys are shown only on the active tab of the focused pane. With tab 0 active there,
      // hovering tab 2 gives the text alone, as does any tab in another pane.
      const bool active = leaf != nullptr && part.path == window_state_.focused_path &&
                          leaf->active == part.index;
      return tip(TextId::SendToBackground,
                 active ? shortcut_label(CommandId::PinToggleTab) : std::nullopt);
    }
    case render::ChromeButton::NewTab: return tip(TextId::TooltipNewTab, shortcut_label(CommandId::TabNew));
    case render::ChromeButton::Sessions: return OverlayTip{sessions_button_tip(), shortcut_label(CommandId::SessionGoTo), {}};
    case render::ChromeButton::Minimize: return tip(TextId::WindowMinimize, "Win+Down");
    case render::ChromeButton::Maximize:
      // Asked of the window on each call, so text and keys follow its present state.
      return window_->is_maximized() ? tip(TextId::WindowRestore, "Win+Down")
                                     : tip(TextId::WindowMaximize, "Win+Up");
    case render::ChromeButton::Close: return tip(TextId::WindowClose, "Alt+F4");
    default: return std::nullopt;
  }
}

std::string App::sessions_button_tip() const {
  using base::TextId;
  // Pinned counts take precedence: while they exist, waiting sessions are not mentioned. Counts of
  // 2 and 5 fill in pinned as 2 and total as 5. Without them the waiting count is used if above
  // zero, and otherwise the plain name.
  if (const auto counts = pinned_counts()) {
    return base::text_format(TextId::PinnedOfTotalTip, {{"pinned", std::to_string(counts->first)},
                                                        {"total", std::to_string(counts->second)}});
  }
  const std::size_t waiting = waiting_session_count(window_state_.dock_root, window_state_.active_session().id);
  if (waiting > 0) return base::text_format(TextId::SessionsWaitingCount, {{"count", std::to_string(waiting)}});
  return base::text_string(TextId::Sessions);
}

}  // namespace vexa::app
