/*
 * Shows local files one at a time, with a picture or the first lines of text, and offers to paste
 * their paths into the terminal or upload them to a server. Files and servers come in through the
 * constructor or hand_over; show then makes one file current and loads its preview. The buttons
 * and rows carry a code and an index, which handle_action turns back into a step within the page
 * or a request that closes it. Those indexes point into the page's file and server lists, so they
 * are checked again when the action arrives.
 */
#include "app/pages/hand_off_page.h"

#include <algorithm>
#include <utility>

#include "app/model/app_action.h"
#include "app/pages/dropped_items.h"
#include "base/regular_file.h"
#include "base/text.h"
#include "unicode/utf8.h"

namespace vexa::app {

namespace {

// Tab and line ends are kept; any other control would act on the drawn text.
bool plain_text(std::string_view text) {
  // The cast matters where char is signed: the bytes of a non-ASCII character would be negative
  // there and count as controls.
  return unicode::is_valid_utf8(text) && std::ranges::none_of(text, [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7f;
         });
}

PageAction hand_off_action(HandOffCode code, std::uint64_t value = 0) {
  return PageAction{kHandOffFamily, static_cast<std::uint8_t>(code), 0, 0, value};
}

}  // namespace

// Gives at most kTextPreviewLines lines. A file that can't be read, is empty or holds anything but
// plain text gives nothing.
std::optional<std::string> text_file_head(const std::string& path) {
  auto bytes = base::read_regular_file(path, kTextPreviewLimit);
  if (!bytes || bytes->empty() || !plain_text(*bytes)) return std::nullopt;
  std::size_t at = 0;
  for (std::size_t line = 0; line < kTextPreviewLines; ++line) {
    const std::size_t next = bytes->find('\n', at);
    if (next == std::string::npos) return std::move(*bytes);
    at = next + 1;
  }
  // Here at is just past the last kept line end, which is dropped. With a limit of two lines,
  // "a\nb\nc" leaves at on 4, and the cut to 3 bytes keeps "a\nb".
  bytes->resize(at - 1);
  return std::move(*bytes);
}

HandOffPage::HandOffPage(std::vector<transport::LocalItem> files,
                         std::vector<HandOffServer> servers, PictureDecoder decode)
    : files_(std::move(files)), decode_(std::move(decode)) {
  // Both calls read files_, so it has to be filled first. With no files, show does nothing.
  offer_servers(std::move(servers));
  show(0);
}

// Adds to the files already listed, while the servers are replaced.
void HandOffPage::hand_over(std::vector<transport::LocalItem> files,
                            std::vector<HandOffServer> servers) {
  const std::size_t first_new = files_.size();
  for (transport::LocalItem& file : files) {
    const auto listed = [&](const transport::LocalItem& known) { return known.path == file.path; };
    // The check runs against the growing list, so a path repeated within one batch is also added
    // once.
    if (std::ranges::none_of(files_, listed)) files_.push_back(std::move(file));
  }
  offer_servers(std::move(servers));
  // Goes to the first file added. With two files listed and one new among those handed over, that
  // is index 2; with none new, the current file is loaded again.
  show(first_new < files_.size() ? first_new : current_);
}

void HandOffPage::offer_servers(std::vector<HandOffServer> servers) {
  servers_ = std::move(servers);
  // This also clears a warning left by an earlier paste attempt.
  banner_.reset();
  if (!files_.empty() && servers_.empty()) {
    banner_ = Banner{base::text_string(base::TextId::HandOffNoServers), Banner::kNeutral};
  }
}

std::string HandOffPage::title() const { return base::text_string(base::TextId::HandOffTitle); }

std::vector<ListItem> HandOffPage::list_items() const {
  std::vector<ListItem> items;
  for (const transport::LocalItem& file : files_) {
    ListItem item;
    item.title = file.name;
    item.detail = file.path;
    items.push_back(std::move(item));
  }
  return items;
}

std::string HandOffPage::empty_message() const {
  return base::text_string(base::TextId::HandOffNothingOpened);
}

std::optional<std::string> HandOffPage::preview_placeholder() const {
  if (files_.empty() || picture_ || text_head_) return std::nullopt;
  return base::text_string(base::TextId::NoPreview);
}

std::vector<FooterButton> HandOffPage::buttons() const {
  if (files_.empty()) return {};
  std::vector<FooterButton> buttons{{hand_off_action(HandOffCode::PastePaths),
                                     base::text_string(base::TextId::HandOffPastePaths),
                                     FooterButton::kPrimary}};
  for (std::size_t i = 0; i < servers_.size(); ++i) {
    // The action carries the server's index, not the server, so its meaning depends on the list as
    // it is when pressed.
    buttons.push_back(
        {hand_off_action(HandOffCode::Send, i),
         base::text_format(base::TextId::HandOffSendTo, {{"server", servers_[i].label}})});
  }
  if (files_.size() >= 2) {
    buttons.push_back(
        {hand_off_action(HandOffCode::Previous), base::text_string(base::TextId::HandOffPrevious)});
    buttons.push_back(
        {hand_off_action(HandOffCode::Next), base::text_string(base::TextId::HandOffNext)});
  }
  return buttons;
}

PageAction HandOffPage::item_action(std::size_t row) const {
  if (row >= files_.size()) return {};
  return hand_off_action(HandOffCode::Show, row);
}

AppAction HandOffPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  // The check for files also keeps the remainders below from dividing by zero.
  if (action.tag != kHandOffFamily || files_.empty()) return AppAction::None{};
  const std::size_t count = files_.size();
  switch (static_cast<HandOffCode>(action.code)) {
    case HandOffCode::Previous:
      // Adding the count first keeps the unsigned index from wrapping below zero: from 0 of 3
      // files, (0 + 3 - 1) % 3 gives 2, the last one.
      show((current_ + count - 1) % count);
      return AppAction::None{};
    case HandOffCode::Next:
      show((current_ + 1) % count);
      return AppAction::None{};
    case HandOffCode::Show:
      if (action.value < count) show(static_cast<std::size_t>(action.value));
      return AppAction::None{};
    case HandOffCode::PastePaths: {
      std::vector<std::string> paths;
      for (const transport::LocalItem& file : files_) paths.push_back(file.path);
      auto text = quoted_paths_text(paths);
      // When the paths can't be quoted nothing is pasted, and the page stays open with a warning.
      if (!text) {
        banner_ = Banner{base::text_string(base::TextId::HandOffNameHasControl), Banner::kWarning};
        return AppAction::None{};
      }
      return AppAction::CloseThen{PageRequest{PageRequest::PasteIntoTerminal{std::move(*text)}}};
    }
    case HandOffCode::Send: {
      if (action.value >= servers_.size()) return AppAction::None{};
      // An empty destination is the server's home folder.
      transport::transfer_jobs::UploadItems upload{files_, {}};
      return AppAction::CloseThen{PageRequest{PageRequest::EnqueueTransfers{
          servers_[action.value].server, {std::move(upload)}, false}}};
    }
  }
  return AppAction::None{};
}

void HandOffPage::show(std::size_t index) {
  if (index >= files_.size()) return;
  current_ = index;
  const transport::LocalItem& file = files_[index];
  const std::optional<LoadedPreview> loaded = load_image_file(file, decode_);
  picture_ = loaded ? loaded->pixels : nullptr;
  // The file is read as text only when it gave no picture, so at most one of the two previews is
  // set.
  text_head_ = picture_ ? std::nullopt : text_file_head(file.path);
  caption_.reset();
  // A single file has no caption. The number shown counts from one, so index 0 of three files
  // reads as 1 of 3.
  if (files_.size() >= 2) {
    caption_ =
        base::text_format(base::TextId::HandOffCaption, {{"index", std::to_string(index + 1)},
                                                         {"count", std::to_string(files_.size())},
                                                         {"name", file.name}});
  }
}

}  // namespace vexa::app
