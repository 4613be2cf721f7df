/*
 * Builds the rows of a page's menu from one ContextMenuInfo, two clipboard flags and the key
 * texts, without calling the browser or the clipboard. browser_page_menu goes through the info
 * from top to bottom, and each target it finds appends a group to a single MenuRows. That
 * collector stamps every row with the pane and decides where the separators fall. A row carries
 * its own copy of the text it acts on, so it can be run later without the info.
 */
#include "app/pages/browser_page_menu.h"

#include <array>
#include <utility>

#include "base/text.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

// Text of white space alone counts as none, so a link whose text is a few spaces gets no copy row
// for it.
bool has_text(const std::optional<std::string>& text) {
  return text && !unicode::trim_white_space(*text).empty();
}

// Open, Open in New Tab and Copy URL for the kind of media.
std::array<base::TextId, 3> media_labels(std::uint8_t kind) {
  using T = base::TextId;
  // Any value without a case of its own, 2 included, takes the neutral media texts, so a caller
  // gets three labels whatever the kind.
  switch (kind) {
    case 1: return {T::OpenImage, T::OpenImageInNewTab, T::CopyImageUrl};
    case 3: return {T::OpenAudio, T::OpenAudioInNewTab, T::CopyAudioUrl};
    case 4: return {T::OpenVideo, T::OpenVideoInNewTab, T::CopyVideoUrl};
    default: return {T::OpenMedia, T::OpenMediaInNewTab, T::CopyMediaUrl};
  }
}

// Gathers rows in order; a group is only a mark that waits for the next row, so a group that ends
// up without rows leaves no trace.
class MenuRows {
 public:
  explicit MenuRows(render::SessionId pane) : pane_(pane) {}

  // The next row opens a group.
  void group() { group_ = true; }
  void add(base::TextId label, BrowserMenuCommand command, bool enabled, std::string text = {},
           std::optional<std::string> shortcut = std::nullopt) {
    // A separator needs both the mark and an earlier row. The menu's first row therefore has none,
    // and two group() calls with no row between them still give one separator.
    items_.push_back(MenuItem{base::text_string(label), std::move(shortcut),
                              MenuAction{MenuAction::BrowserMenu{pane_, command, std::move(text)}},
                              enabled, group_ && !items_.empty()});
    group_ = false;
  }
  // Empties the collector, so it comes last.
  std::vector<MenuItem> take() { return std::move(items_); }

 private:
  render::SessionId pane_;
  std::vector<MenuItem> items_;
  bool group_ = false;
};

}  // namespace

// A row whose target is absent is left out, while a copy row with no clipboard to write to stays
// in the menu, disabled.
std::vector<MenuItem> browser_page_menu(render::SessionId pane, const ContextMenuInfo& info, bool can_copy,
                                        bool can_paste, NavigationShortcutTexts texts) {
  using T = base::TextId;
  using C = BrowserMenuCommand;
  MenuRows rows(pane);
  if (info.link_uri) {
    const std::string& link = *info.link_uri;
    rows.group();
    rows.add(T::OpenLink, C::OpenUrl, true, link);
    rows.add(T::OpenLinkInNewTab, C::OpenUrlInNewTab, true, link);
    rows.add(T::CopyLinkUrl, C::CopyText, can_copy, link);
    if (has_text(info.link_text)) rows.add(T::CopyLinkText, C::CopyText, can_copy, *info.link_text);
  }
  if (info.source_uri) {
    // The names are bound by position and must keep the order of media_labels: open, open in a new
    // tab, copy.
    const auto [open, open_in_tab, copy] = media_labels(info.kind);
    rows.group();
    rows.add(open, C::OpenUrl, true, *info.source_uri);
    rows.add(open_in_tab, C::OpenUrlInNewTab, true, *info.source_uri);
    rows.add(copy, C::CopyText, can_copy, *info.source_uri);
  }
  const bool selected = has_text(info.selection_text);
  // The copied text is the selection as it came: " ab " passes the check through its trimmed form
  // but keeps its spaces here.
  const std::string selection = info.selection_text.value_or("");
  rows.group();
  // Outside a field the only row is the copy of a selection. In a field all four rows are there,
  // and Cut and Copy are merely disabled without a selection.
  if (!info.is_editable) {
    if (selected) rows.add(T::CopySelection, C::CopyText, can_copy, selection, "Ctrl+C");
  } else {
    rows.add(T::Cut, C::Cut, can_copy && selected, selection, "Ctrl+X");
    rows.add(T::Copy, C::CopyText, can_copy && selected, selection, "Ctrl+C");
    rows.add(T::Paste, C::Paste, can_paste, {}, "Ctrl+V");
    rows.add(T::SelectAll, C::SelectAll, true, {}, "Ctrl+A");
  }
  // The optionals are compared whole, so a frame with an address still gets its row when the
  // page's address is absent.
  if (!info.is_main_frame && has_text(info.frame_uri) && info.page_uri != info.frame_uri) {
    rows.group();
    rows.add(T::CopyFrameUrl, C::CopyText, can_copy, *info.frame_uri);
  }
  // This group and the zoom group are added whatever the info holds, so the menu is never empty.
  rows.group();
  rows.add(T::CommandNavigationBack, C::Back, info.can_go_back, {}, std::move(texts.back));
  rows.add(T::CommandNavigationForward, C::Forward, info.can_go_forward, {}, std::move(texts.forward));
  // Stop and Reload share one place in the menu, so only one of them is ever listed.
  if (info.loading) {
    rows.add(T::CommandNavigationStop, C::Stop, true, {}, std::move(texts.stop));
  } else {
    rows.add(T::CommandNavigationReload, C::Reload, true, {}, std::move(texts.reload));
  }
  rows.group();
  rows.add(T::CommandZoomIn, C::ZoomIn, true);
  rows.add(T::CommandZoomOut, C::ZoomOut, true);
  rows.add(T::ResetZoom, C::ResetZoom, true);
  if (info.page_uri) {
    rows.group();
    rows.add(T::CopyPageUrl, C::CopyText, can_copy, *info.page_uri);
  }
  return rows.take();
}

}  // namespace vexa::app
