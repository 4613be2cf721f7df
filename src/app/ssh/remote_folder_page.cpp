// The remote folder browser: its rows, buttons and menus, its actions, and the results of its
// listings, picks and transfers.
#include "app/ssh/remote_folder_page.h"

#include <algorithm>

#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "app/ssh/remote_file_viewer.h"
#include "app/ssh/remote_name_form.h"
#include "app/ssh/transfer_presentation.h"
#include "base/lowercase.h"
#include "base/markup.h"
#include "base/name_pruning.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "ssh_client/remote_files_error.h"
#include "ssh_client/text_rules.h"
#include "transport/remote_files_text.h"
#include "transport/ssh_services.h"

namespace vexa::app {

namespace {

using base::TextId;
using ssh_client::RemoteEntry;
using ssh_client::RemoteEntryKind;
namespace transfer_jobs = transport::transfer_jobs;
namespace results = transport::remote_files_results;

std::string text_of(TextId id) { return base::text_string(id); }

// A link to a folder can be opened but not downloaded, and a plain file the other way round; the
// two tests overlap on real folders alone.
bool navigable(const RemoteEntry& e) { return e.kind == RemoteEntryKind::Folder || e.kind == RemoteEntryKind::FolderLink; }
bool downloadable(const RemoteEntry& e) { return e.kind == RemoteEntryKind::Folder || e.kind == RemoteEntryKind::File; }

// An unusable name is shown with its control characters written out.
std::string shown_name(const RemoteEntry& e) {
  return e.unusable_name ? ssh_client::escape_control_chars(e.name) : e.name;
}

// Inside the folder or the folder itself.
bool within(std::string_view path, std::string_view folder) {
  // The character after the prefix must be a slash: "/a/b/c" is within "/a/b", but "/a/bc" is not.
  // A folder that ends in a slash, such as "/", already brings its own.
  return path == folder || (path.starts_with(folder) && path.size() > folder.size() &&
                            (folder.ends_with('/') || path[folder.size()] == '/'));
}

FooterButton button(TextId label, std::uint8_t code, bool primary = false) {
  return FooterButton{remote_page_action(code), text_of(label), primary ? FooterButton::kPrimary : FooterButton::kPlain};
}

}  // namespace

// With a move the same page serves as the picker of a target folder; without one it is the
// browser. Most methods branch on move_ for that reason.
RemoteFolderPage::RemoteFolderPage(std::shared_ptr<const transport::TransferServer> server, base::Clock clock,
                                   std::optional<RemoteMove> move)
    : server_(std::move(server)), clock_(std::move(clock)), move_(std::move(move)) {
  // The picker starts in the folder the items come from, so the first open_action lists it.
  if (move_) location_.path = move_->source;
}

std::string RemoteFolderPage::title() const { return move_ ? text_of(TextId::MoveToFolder) : server_->label; }

std::optional<std::string> RemoteFolderPage::subtitle() const { return location_display_name(location_); }

// Goes from the nearest parent outwards. In "/a/b/c" that gives "/a/b" with level 1, "/a" with
// level 2 and "/" with level 3. The level is the count that go_up takes when the entry is chosen.
std::vector<MenuEntry> RemoteFolderPage::path_segments() const {
  std::vector<MenuEntry> segments;
  if (!location_.path) return segments;
  std::optional<std::string> up = parent_folder_path(*location_.path);
  for (std::uint64_t level = 1; up; ++level, up = parent_folder_path(*up)) {
    segments.push_back({location_display_name({{}, up, location_.drives}), remote_page_action(kAncestor, level), 0});
    if (*up == "/") break;
  }
  return segments;
}

// An error comes before everything. Without any message, a stopped listing is reported next, even
// over the transfers' summary. A plain message gives way to the summary, so it shows when this
// server has no transfers.
std::optional<Banner> RemoteFolderPage::banner() const {
  if (message_ && (message_->error || !summary_)) {
    return Banner{message_->text, message_->error ? Banner::kWarning : Banner::kInfo};
  }
  if (!message_ && listing_stopped_) return Banner{text_of(TextId::ListingStopped), Banner::kInfo};
  if (summary_) return Banner{*summary_, Banner::kInfo};
  return std::nullopt;
}

// A pending folder pick does not count, while a file pick does. A running transfer counts until
// one of its totals is known: no bytes and 0 items means refreshing, 3 items does not.
bool RemoteFolderPage::is_refreshing() const {
  if (request_.kind == static_cast<std::uint8_t>(Pending::Listing) ||
      request_.kind == static_cast<std::uint8_t>(Pending::FilePick)) {
    return true;
  }
  return std::any_of(transfers_.begin(), transfers_.end(), [](const TransferView& v) {
    return std::holds_alternative<transport::transfer_status::Running>(v.status) &&
           v.total_bytes.value_or(0) == 0 && v.total_items == 0;
  });
}

// When this holds, row 0 is ".." and the entries start at row 1. The methods that turn rows into
// entries or back must all use this same test.
bool RemoteFolderPage::has_parent_row() const {
  return loaded_ && parent_location_label(location_).has_value();
}

// The pointers lead into listing_, so they must not be kept past the next listing, which replaces
// it. The picker leaves out what cannot be entered.
std::vector<const RemoteEntry*> RemoteFolderPage::visible_entries() const {
  std::vector<const RemoteEntry*> shown;
  for (const auto& e : listing_) {
    if (!move_ || navigable(e)) shown.push_back(&e);
  }
  return shown;
}

// Null stands for the ".." row as well as for a row past the end. With a parent row, row 3 is the
// entry at index 2; without one it is the entry at index 3.
const RemoteEntry* RemoteFolderPage::entry_at(std::size_t row) const {
  const bool parent = has_parent_row();
  if (parent && row == 0) return nullptr;
  const auto shown = visible_entries();
  const std::size_t index = row - (parent ? 1 : 0);
  return index < shown.size() ? shown[index] : nullptr;
}

// The reverse of entry_at: an entry found at index 2 is on row 3 when there is a parent row, else
// on row 2. The ".." row itself is not searched.
std::optional<std::size_t> RemoteFolderPage::first_row_where(
    const std::function<bool(const RemoteEntry&)>& wanted) const {
  const auto shown = visible_entries();
  const auto found =
      std::find_if(shown.begin(), shown.end(), [&](const RemoteEntry* e) { return wanted(*e); });
  if (found == shown.end()) return std::nullopt;
  return static_cast<std::size_t>(found - shown.begin()) + (has_parent_row() ? 1 : 0);
}

// Matches the beginning of the name as it is shown, without regard to case, so "re" finds
// "README".
std::optional<std::size_t> RemoteFolderPage::typed_row(std::string_view typed) const {
  const std::string start = base::lowercase(typed);
  return first_row_where(
      [&](const RemoteEntry& e) { return base::lowercase(shown_name(e)).starts_with(start); });
}

std::vector<ListItem> RemoteFolderPage::list_items() const {
  std::vector<ListItem> rows;
  if (has_parent_row()) rows.push_back(ListItem{"..", {}, std::nullopt, 0, 0, {}});
  const base::WallTime now = base::wall_clock_now(clock_);
  for (const RemoteEntry* e : visible_entries()) {
    ListItem row{shown_name(*e), remote_entry_detail(*e, now), std::nullopt, 0, 0, {}, e->path};
    if (e->unusable_name) {
      // The mark of an unusable name stands before the usual detail, or alone when there is no
      // detail to separate it from.
      row.detail = row.detail.empty() ? text_of(TextId::UnusableNameMark)
                                      : text_of(TextId::UnusableNameMark) + " \u00b7 " + row.detail;
    }
    // The list draws no check boxes: a selected row carries its mark in the title.
    if (selection_ && selection_->contains(e->path)) row.title = "\u2713 " + row.title;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string RemoteFolderPage::empty_message() const {
  if (loaded_) return text_of(TextId::FolderEmpty);
  // Only while a listing runs: one that failed or was stopped leaves the banner to say so.
  return request_.kind == static_cast<std::uint8_t>(Pending::Listing)
             ? text_of(TextId::ListingFolder)
             : std::string();
}

std::vector<FooterButton> RemoteFolderPage::buttons() const {
  // The picker has a single purpose, so neither the transfers button nor the browser's own actions
  // are offered in it.
  if (move_) return {button(TextId::MoveHere, kMoveHere, true)};
  std::vector<FooterButton> shown;
  // Shown from the start, unavailable until the page holds transfers, so that the buttons after
  // it keep their places when the first transfer comes.
  shown.push_back(button(TextId::Transfers, kTransfers, asking_transfer() != transfers_.end()));
  // The button is primary while a transfer waits for an answer, and disabled while the page knows
  // of none.
  shown.back().disabled = transfers_.empty();
  if (selection_) {
    for (const auto& [label, code] : {std::pair{TextId::CopyPaths, kCopyPaths}, {TextId::Download, kDownload},
                                      {TextId::Move, kMove}, {TextId::Delete, kDelete},
                                      {TextId::ClearSelection, kClearSelection}}) {
      shown.push_back(button(label, code));
    }
    return shown;
  }
  for (const auto& [label, code] : {std::pair{TextId::CopyPath, kCopyPath}, {TextId::Upload, kUpload},
                                    {TextId::UploadFolder, kUploadFolder}, {TextId::NewFolder, kNewFolder},
                                    {TextId::Select, kSelect}}) {
    shown.push_back(button(label, code));
  }
  return shown;
}

PageAction RemoteFolderPage::item_action(std::size_t) const { return remote_page_action(kOpen); }

// No menu while picking a target or selecting, nor on the ".." row. The entries follow the kind of
// the item, so that a link, for example, gets no download.
std::vector<MenuEntry> RemoteFolderPage::item_menu(std::size_t row) const {
  const RemoteEntry* e = entry_at(row);
  if (move_ || selection_ || e == nullptr) return {};
  std::vector<MenuEntry> entries;
  const auto add = [&](TextId label, std::uint8_t code) { entries.push_back({text_of(label), remote_page_action(code), 0}); };
  if (navigable(*e) || is_text_viewable(*e)) add(TextId::Open, kOpen);
  // The plural code is the one that copies the row's own path; kCopyPath copies the path of the
  // folder being shown.
  add(TextId::CopyPath, kCopyPaths);
  if (downloadable(*e)) add(TextId::Download, kDownload);
  add(TextId::Rename, kRename);
  if (e->kind != RemoteEntryKind::Other) add(TextId::Move, kMove);
  add(TextId::Delete, kDelete);
  return entries;
}

// Names the row in the banner while its menu is open. The conditions match those of item_menu, so
// no name appears where there is no menu.
void RemoteFolderPage::prepare_item_menu(std::size_t row) {
  const RemoteEntry* e = entry_at(row);
  if (move_ || selection_ || e == nullptr) return;
  inform(base::emphasize(shown_name(*e)));
}

// Back ends a request or the selection, goes to the folder before, or closes the page.
bool RemoteFolderPage::can_navigate_back() const { return true; }

// Command 0 goes up one level and works in the picker too. The others change or copy entries, or
// list anew, and do nothing there.
PageAction RemoteFolderPage::command_action(std::uint8_t command) const {
  if (command == 0) return remote_page_action(kAncestor, 1);
  if (move_) return {};
  switch (command) {
    case 1: return remote_page_action(kRename);
    case 2: return remote_page_action(kDelete);
    case 3: return remote_page_action(kRefresh);
    case 4: return remote_page_action(kNewFolder);
    case 5: return remote_page_action(kCopyPaths);
    default: return {};
  }
}

// A selection takes precedence over the row, even when it is empty. The entries are returned as
// copies, so they stay valid after the listing is replaced.
std::vector<RemoteEntry> RemoteFolderPage::items_for(std::optional<std::size_t> row) const {
  if (selection_) {
    std::vector<RemoteEntry> items;
    for (const auto& [path, entry] : *selection_) items.push_back(entry);
    return items;
  }
  if (!row) return {};
  const RemoteEntry* e = entry_at(*row);
  return e == nullptr ? std::vector<RemoteEntry>{} : std::vector<RemoteEntry>{*e};
}

// Dragging a selected row takes the whole selection; dragging another row takes that row alone.
// With a and b selected, a drag from c carries c and leaves the selection as it is.
std::vector<RemoteEntry> RemoteFolderPage::drag_out_items(std::size_t row) {
  const RemoteEntry* e = move_ ? nullptr : entry_at(row);
  if (e == nullptr) return {};
  std::vector<RemoteEntry> items =
      selection_ && selection_->contains(e->path) ? items_for(row) : std::vector<RemoteEntry>{*e};
  if (refuses(items)) return {};
  return items;
}

// One unusable name refuses the whole set, and the message names the first one found. The caller
// has to stop on true, since the reason is already in the banner.
bool RemoteFolderPage::refuses(const std::vector<RemoteEntry>& items) {
  const auto odd = std::find_if(items.begin(), items.end(),
                                [](const RemoteEntry& e) { return e.unusable_name; });
  if (odd == items.end()) return false;
  message_ = Message{
      base::text_format(TextId::RemoteNameUnusable, {{"name", base::emphasize(shown_name(*odd))}}),
      true};
  return true;
}

// Returns transfers_.end() when no transfer is asking. The iterator holds until the next update
// refills transfers_.
std::vector<TransferView>::const_iterator RemoteFolderPage::asking_transfer() const {
  return std::find_if(transfers_.begin(), transfers_.end(), [](const TransferView& v) {
    return std::holds_alternative<transport::transfer_status::Asking>(v.status);
  });
}

// An error outranks the summary in the banner and stays until handle_action runs the next action
// or something else replaces the message.
void RemoteFolderPage::fail(TextId what, std::string_view error) {
  message_ = Message{base::text_format(TextId::ActionError, {{"what", base::text(what)}, {"error", error}}), true};
}

void RemoteFolderPage::inform(std::string text) { message_ = Message{std::move(text), false}; }

void RemoteFolderPage::refresh_selection_message() {
  if (selection_) inform(base::text_format(TextId::SelectedCount, {{"count", std::to_string(selection_->size())}}));
}

// Folder and history choice are remembered so that the same listing can be repeated after a
// sign-in or a trusted host key. Renewing the one slot replaces whatever request was under way,
// and a late result of that request is then no longer awaited. The items of an unfinished download
// pick are dropped with it.
AppAction RemoteFolderPage::list(std::optional<std::string> folder, bool keep_history) {
  pending_folder_ = folder;
  pending_keeps_history_ = keep_history;
  listing_stopped_ = false;
  download_items_.reset();
  auto request = request_.renew(static_cast<std::uint8_t>(Pending::Listing));
  return remote_files_request(server_, std::move(request), transport::remote_files_ops::List{std::move(folder)});
}

// The jobs hold their own entries, so the selection can end here. The move picker passes
// then_close, which closes it once its job is queued.
AppAction RemoteFolderPage::enqueue(std::vector<transport::TransferJob> jobs, bool then_close) {
  selection_.reset();
  message_.reset();
  return AppAction::Request{PageRequest::EnqueueTransfers{server_, std::move(jobs), then_close}};
}

// Going up is not recorded in the history. Where there is no ancestor that many levels up, nothing
// happens.
AppAction RemoteFolderPage::go_up(std::size_t levels) {
  auto target = ancestor_location(location_, levels);
  if (!target) return {};
  return list(std::move(target), false);
}

AppAction RemoteFolderPage::open_row(std::size_t row) {
  if (has_parent_row() && row == 0) return go_up(1);
  const RemoteEntry* e = entry_at(row);
  // The check comes before the selection branch, so an entry with an unusable name cannot be
  // selected by opening it either.
  if (e == nullptr || refuses({*e})) return {};
  if (selection_) {
    if (e->kind == RemoteEntryKind::Other) return {};
    // Opening toggles while selecting: erase reports 0 for an entry that was not selected, and it
    // is then added. The path is the key and a copy of the entry the value.
    if (!selection_->erase(e->path)) selection_->emplace(e->path, *e);
    refresh_selection_message();
    return {};
  }
  if (navigable(*e)) return list(e->path, true);
  if (!move_ && is_text_viewable(*e)) return AppAction::PushPage{std::make_unique<RemoteFileViewer>(server_, *e)};
  // What can be neither entered nor viewed offers its menu instead. The picker does not get this
  // far, because its rows are all folders or links to folders.
  return AppAction::OpenRowMenu{row};
}

// A null entry means a new folder, any other a rename. The form gets the names of the full
// listing, and shares named_ with this page, where resume_action looks for the name when the page
// comes back.
AppAction RemoteFolderPage::open_name_form(const RemoteEntry* renamed) {
  if (!location_.path) return {};
  std::vector<std::string> names;
  names.reserve(listing_.size());
  for (const RemoteEntry& e : listing_) names.push_back(e.name);
  named_ = std::make_shared<std::optional<std::string>>();
  if (renamed == nullptr) {
    return AppAction::PushPage{std::make_unique<RemoteNameForm>(server_, *location_.path, std::move(names), named_)};
  }
  return AppAction::PushPage{
      std::make_unique<RemoteNameForm>(server_, *location_.path, std::move(names), *renamed, named_)};
}

// The jobs wait here until the question is confirmed through kConfirmUpload. Whenever there are
// jobs, names must hold at least one name, as its first is read without a check of its own.
AppAction RemoteFolderPage::stage_uploads(StagedUploads staged) {
  if (!location_.path || move_ || staged.jobs.empty()) return {};
  staged_uploads_ = std::move(staged.jobs);
  TitledText question = upload_confirmation_text(staged.names.front(), staged.names.size(), staged.total_size,
                                                 *location_.path, server_->label);
  return AppAction::Prompt{std::move(question.title), std::move(question.message), text_of(TextId::Upload),
                           PromptAction::RunPageAction{std::nullopt, remote_page_action(kConfirmUpload)}};
}

// A sign-in under way is settled first, and repeats the listing that asked for it. After that
// comes the name form: named_ is null when no form was opened, and holds an empty optional when
// the form left no name.
AppAction RemoteFolderPage::resume_action() {
  auto resumed = sign_in_.resume(
      server_, [this] { return list(pending_folder_, pending_keeps_history_); },
      [this](std::string_view text) { fail(TextId::FolderNotListed, text); });
  if (resumed) return std::move(*resumed);
  if (!named_ || !*named_) return {};
  // Taking the pointer out makes sure the name is used once; a later return to the page finds
  // nothing.
  std::string name = std::move(**std::exchange(named_, nullptr));
  inform(base::emphasize(name));
  // A new listing would replace the request in the slot, so the refresh is put off until a listing
  // arrives.
  if (!request_.request.empty()) {
    relist_after_ = true;
    return {};
  }
  return list(location_.path, false);
}

AppAction RemoteFolderPage::handle_action(const PageAction& action, std::optional<std::size_t> row) {
  if (action.tag != kRemotePageFamily) return {};
  // An error has been seen by the time of the next action, while a plain message such as the
  // selection count stays.
  if (message_ && message_->error) message_.reset();
  // False for no row and for "..", so that a command given on the parent row does not act on an
  // entry.
  const auto row_item = [&] { return row && !(has_parent_row() && *row == 0); };
  switch (action.code) {
    case kOpen: return row ? open_row(*row) : AppAction{};
    case kDownload: {
      const auto items = row_item() || selection_ ? items_for(row) : std::vector<RemoteEntry>{};
      if (items.empty()) return fail(TextId::FileNotDownloaded, base::text(TextId::SelectAtLeastOne)), AppAction{};
      if (refuses(items)) return {};
      // A single link or other odd kind refuses the whole download, rather than leaving that item
      // out unnoticed.
      if (!std::all_of(items.begin(), items.end(), downloadable)) {
        message_ = Message{text_of(TextId::LinksNotDownloadable), true};
        return {};
      }
      auto request = request_.renew(static_cast<std::uint8_t>(Pending::FolderPick));
      // The stored items are what tells apply_pick that the folder to come is the target of a
      // download and not something to upload.
      download_items_ = items;
      picks_upload_folder_ = false;
      return AppAction::Request{PageRequest::PickLocal{request.first, true}};
    }
    case kMove: {
      auto items = row_item() || selection_ ? items_for(row) : std::vector<RemoteEntry>{};
      if (items.empty() || !location_.path) {
        return fail(TextId::MoveFailed, base::text(TextId::SelectAtLeastOne)), AppAction{};
      }
      if (refuses(items)) return {};
      selection_.reset();
      message_.reset();
      // The picker is a second page of this class. It holds copies of the items, so this page may
      // go on listing meanwhile.
      auto picker = std::make_unique<RemoteFolderPage>(server_, clock_, RemoteMove{*location_.path, std::move(items)});
      // Passed on so that the picker writes its location the same way before its first listing has
      // come.
      picker->location_.drives = location_.drives;
      return AppAction::PushPage{std::move(picker)};
    }
    case kDelete: {
      auto items = row_item() || selection_ ? items_for(row) : std::vector<RemoteEntry>{};
      if (items.empty()) return fail(TextId::DeleteSelectionFailed, base::text(TextId::SelectAtLeastOne)), AppAction{};
      if (refuses(items)) return {};
      TitledText question = delete_confirmation_text(items);
      // Kept apart from the selection and the row, so the confirmation deletes exactly the items
      // the question was about, even if the listing changes in between.
      pending_delete_ = std::move(items);
      return AppAction::Prompt{std::move(question.title), std::move(question.message), text_of(TextId::Delete),
                               PromptAction::RunPageAction{row, remote_page_action(kConfirmDelete)}};
    }
    case kRename: {
      if (move_ || selection_ || !row_item()) return {};
      const RemoteEntry* e = entry_at(*row);
      return e == nullptr || refuses({*e}) ? AppAction{} : open_name_form(e);
    }
    case kNewFolder: return move_ ? AppAction{} : open_name_form(nullptr);
    case kConfirmUpload:
      if (staged_uploads_.empty()) return {};
      // Taking the jobs out leaves the list empty, so a second confirmation finds nothing to
      // queue.
      return enqueue(std::exchange(staged_uploads_, {}));
    case kConfirmDelete:
      if (pending_delete_.empty()) return {};
      return enqueue({transfer_jobs::Delete{std::exchange(pending_delete_, {})}});
    case kCopyPaths: {
      const auto items = items_for(row);
      if (items.empty() || refuses(items)) return {};
      std::string paths;
      // One path to a line, with no line break after the last.
      for (const auto& e : items) paths += (paths.empty() ? "" : "\n") + e.path;
      return AppAction::CopyText{std::move(paths)};
    }
    case kCopyPath:
      if (!location_.path) return {};
      return AppAction::CopyText{ssh_client::slash_path_to_windows(*location_.path, false)};
    case kSelect:
      // The presence of selection_ is the selecting mode; it starts with nothing selected and a
      // count of 0.
      selection_.emplace();
      refresh_selection_message();
      return {};
    case kClearSelection:
      selection_.reset();
      message_.reset();
      return {};
    case kUpload:
    case kUploadFolder: {
      if (!location_.path) return {};
      const bool folder = action.code == kUploadFolder;
      auto request = request_.renew(static_cast<std::uint8_t>(folder ? Pending::FolderPick : Pending::FilePick));
      // Left set, these items would make apply_pick take the upload's pick for a download target.
      download_items_.reset();
      picks_upload_folder_ = folder;
      return AppAction::Request{PageRequest::PickLocal{request.first, folder}};
    }
    case kMoveHere: {
      if (!move_ || !location_.path) return {};
      if (*location_.path == move_->source) {
        message_ = Message{text_of(TextId::AlreadyInFolder), true};
        return {};
      }
      // A folder cannot go into itself or below: moving "/a/b" is refused in "/a/b" and "/a/b/c",
      // but allowed in "/a/bc".
      const bool into_itself = std::any_of(move_->items.begin(), move_->items.end(),
                                           [&](const RemoteEntry& e) { return within(*location_.path, e.path); });
      if (into_itself) return fail(TextId::MoveFailed, base::text(TextId::FolderIntoItself)), AppAction{};
      return enqueue({transfer_jobs::Move{move_->items, *location_.path}}, true);
    }
    case kTransfers: return transfers_action();
    case kTransferDetails:
      return AppAction::Request{PageRequest::ShowTransferDetails{action.value}};
    case kTransferAnswer:
      return AppAction::Request{
          PageRequest::AnswerTransfer{action.value, static_cast<transport::ConflictAnswer>(action.arg)}};
    case kRefresh: return list(location_.path, false);
    case kAncestor: return go_up(static_cast<std::size_t>(action.value));
    case kTrustHostKeyCode: {
      if (!host_key_) return {};
      // The question is taken out before it is answered, so one prompt trusts a key once. After
      // success the listing that met the key is repeated with its folder and history choice.
      const ssh_client::SshHostKeyPrompt prompt = *std::exchange(host_key_, std::nullopt);
      if (auto trusted = trust_host_key(*server_, prompt); !trusted) {
        message_ = Message{trusted.error(), true};
        return {};
      }
      return list(pending_folder_, pending_keeps_history_);
    }
    default: return {};
  }
}

// While a transfer waits for an answer, its choices open as a menu with the details last.
// Otherwise the button leads to the transfers applet.
AppAction RemoteFolderPage::transfers_action() {
  const auto asking = asking_transfer();
  if (asking != transfers_.end()) {
    auto entries = transfer_answer_entries(*asking, remote_page_action(kTransferAnswer));
    entries.push_back(
        {text_of(TextId::Details), remote_page_action(kTransferDetails, asking->id), 0});
    return AppAction::OpenMenu{std::move(entries)};
  }
  LaunchRequest transfers;
  transfers.applet = Applet::Transfers;
  return AppAction::Launch{std::move(transfers)};
}

// Each call undoes one thing, the most recent kind first. A pending request goes before the
// selection, so stopping a listing does not lose what was selected.
AppAction RemoteFolderPage::navigate_back() {
  if (!request_.request.empty()) {
    if (request_.kind == static_cast<std::uint8_t>(Pending::Listing)) listing_stopped_ = true;
    // With an empty slot the result of the old request is no longer awaited, and on_task_result
    // leaves it alone.
    request_ = RequestSlot{};
    relist_after_ = false;
    download_items_.reset();
    message_.reset();
    return {};
  }
  if (selection_) {
    selection_.reset();
    message_.reset();
    return {};
  }
  if (!location_.back.empty()) {
    std::optional<std::string> previous = std::move(location_.back.back());
    location_.back.pop_back();
    // The entry was removed and the listing keeps no history, so the folder being left is not
    // added and repeated calls work back through the list.
    return list(std::move(previous), false);
  }
  // In the first folder Back closes the picker, or the browser with its tab.
  return AppAction::ClosePage{.with_tab = !move_};
}

AppAction RemoteFolderPage::open_action() { return list(location_.path, false); }

// Results are matched by request number. One that this page does not await stays in the slot
// untouched, as it may belong to another page.
AppAction RemoteFolderPage::on_task_result(std::optional<PageEvent>& event) {
  if (!event) return {};
  if (auto* update = std::get_if<TransferUpdate>(&*event)) {
    // Every page hears of the queue; this one keeps its server's part and leaves the event.
    return apply_transfer_update(*update);
  }
  if (auto* files = std::get_if<RemoteFilesTaskResult>(&*event)) {
    if (!request_.request.awaits(files->request)) return {};
    const bool progress = std::holds_alternative<results::TextProgress>(files->result);
    // The result is moved out first because files points into the event that the next line clears.
    auto result = std::move(files->result);
    event.reset();
    if (progress) return {};
    // The request ends before its result is applied, since apply_listing may start a new one in
    // the same slot.
    request_.take(files->request);
    return apply_listing(std::move(result));
  }
  if (auto* pick = std::get_if<LocalPickResult>(&*event)) {
    if (!request_.request.awaits(pick->request)) return {};
    request_.take(pick->request);
    auto picked = std::move(pick->picked);
    event.reset();
    return apply_pick(std::move(picked));
  }
  return {};
}

AppAction RemoteFolderPage::apply_listing(transport::RemoteFilesResult result) {
  return std::visit(
      base::Overloaded{
          [&](results::Listing& listed) -> AppAction {
            ssh_client::RemoteListing& listing = listed.listing;
            // The path in the listing decides, not the one asked for. The first listing counts as
            // a change.
            const bool changed = !location_.path || *location_.path != listing.path;
            if (changed && !selection_) message_.reset();
            // The old path must be recorded before it is overwritten below. Going back, going up
            // and refreshing all list without history.
            if (changed && pending_keeps_history_) location_.back.push_back(location_.path);
            // Up one level, the folder just left is the one to go on from.
            const std::optional<std::string> left = changed ? location_.path : std::nullopt;
            location_.path = listing.path;
            if (ssh_client::slash_path_to_windows(listing.path, false) != listing.path)
              location_.drives = true;
            listing_ = std::move(listing.entries);
            loaded_ = true;
            // Going from "/a/b" up to "/a", the name after the last slash is "b", and the focus is
            // set on that row. If "b" is no longer shown, no row is given.
            if (left && parent_folder_path(*left) == listing.path) {
              const std::string_view name = std::string_view(*left).substr(left->rfind('/') + 1);
              row_focus_ = first_row_where([&](const RemoteEntry& e) { return e.name == name; });
            }
            // Set when this listing is the fallback for a folder that was missing. The message is
            // made here, after the change of folder has cleared the older one.
            if (auto missing = std::exchange(not_found_, std::nullopt)) {
              message_ = Message{base::text_format(TextId::FolderNotFound,
                                                   {{"path", ssh_client::slash_path_to_windows(*missing, false)}}),
                                 true};
            }
            if (selection_) {
              // Selected entries that are no longer listed drop out, compared by path, and the
              // count is shown anew.
              base::retain_listed_entries(*selection_, listing_,
                                          [](const RemoteEntry& e) -> const std::string& { return e.path; });
              refresh_selection_message();
            }
            // The flag is cleared before listing again, so one change leads to one more listing
            // and not to a loop.
            if (std::exchange(relist_after_, false)) return list(location_.path, false);
            return {};
          },
          [&](results::HostKeyFirst& key) -> AppAction {
            // The question is kept in host_key_ until kTrustHostKeyCode takes it. An error that
            // yields no question ends here without a prompt.
            host_key_ = host_key_question(key.error);
            if (!host_key_) return {};
            return host_key_prompt(*host_key_);
          },
          [&](results::SignInFirst& failure) -> AppAction {
            // If a sign-in can be asked for, resume_action carries on when the page returns;
            // otherwise the banner says that one is needed.
            if (auto asked = sign_in_.ask(*server_, failure.server)) return std::move(*asked);
            fail(TextId::FolderNotListed, sign_in_needed_text(*server_));
            return {};
          },
          [&](results::Failed& failed) -> AppAction {
            fail(TextId::FolderNotListed, failed.text);
            return {};
          },
          [&](results::NotFound&) -> AppAction {
            // No folder was named in the request, so there is no path to work a fallback from.
            if (!pending_folder_) {
              fail(TextId::FolderNotListed, base::text(TextId::NotFound));
              return {};
            }
            const std::string missing = *pending_folder_;
            // Fall back to where the user can go on from: the parent of a folder that vanished
            // under the browser, else the folder it is in.
            const bool gone_here = !location_.path || *location_.path == missing || within(*location_.path, missing);
            std::optional<std::string> fallback = gone_here ? parent_folder_path(missing) : location_.path;
            // The first missing folder is kept through repeated fallbacks: if "/a/b/c" and then
            // "/a/b" are missing, the message shown in "/a" names "/a/b/c".
            if (!not_found_) not_found_ = missing;
            if (fallback) return list(std::move(fallback), false);
            message_ = Message{base::text_format(TextId::FolderNotFound,
                                                 {{"path", ssh_client::slash_path_to_windows(missing, false)}}),
                               true};
            not_found_.reset();
            return {};
          },
          [](auto&) -> AppAction { return {}; },
      },
      result);
}

AppAction RemoteFolderPage::apply_pick(std::expected<std::vector<transport::LocalItem>, std::string> picked) {
  // Read before the items are taken out on the next line, and needed for the error title as well
  // as for the choice of job.
  const bool for_download = download_items_.has_value();
  auto items = std::exchange(download_items_, std::nullopt);
  if (!picked) {
    fail(for_download ? TextId::FolderNotOpenedTitle : TextId::FileNotOpenedTitle, picked.error());
    return {};
  }
  // An empty pick means the picker was closed without an answer, which is no error and leaves the
  // page as it was.
  if (picked->empty() || !location_.path) return {};
  const transport::LocalItem& first = picked->front();
  // For a download, the one picked item is the local folder to save into.
  if (for_download) return enqueue({transfer_jobs::Download{std::move(*items), first.path, first.name}});
  if (std::exchange(picks_upload_folder_, false)) {
    return enqueue({transfer_jobs::UploadFolder{first.path, first.name, *location_.path}});
  }
  return enqueue({transfer_jobs::UploadItems{std::move(*picked), *location_.path}});
}

// Rebuilds the page's view of its server's transfers from the whole update, then reports the
// finished ones and refreshes the listing if there were any.
AppAction RemoteFolderPage::apply_transfer_update(const TransferUpdate& update) {
  transfers_.clear();
  for (const auto& view : update.views) {
    if (view.server_id == server_->server_id) transfers_.push_back(view);
  }
  summary_.reset();
  if (!transfers_.empty()) {
    const auto asking = asking_transfer();
    // A transfer waiting for an answer is put in the summary before the first in the queue. With
    // three transfers, the text describes that one and counts 2 more.
    const TransferView& shown = asking != transfers_.end() ? *asking : transfers_.front();
    summary_ = transfer_heading(shown) + " · " + transfer_state_text(shown);
    if (transfers_.size() > 1) {
      *summary_ += ' ';
      *summary_ += base::text_format(TextId::CountMore, {{"count", std::to_string(transfers_.size() - 1)}});
    }
  }
  bool finished = false;
  for (const auto& view : update.finished) {
    if (view.server_id != server_->server_id) continue;
    finished = true;
    // Category 1 is a download, as its place in the table below shows; other finished jobs get no
    // message of success.
    if (std::holds_alternative<transport::transfer_status::Done>(view.status) && view.category == 1) {
      inform(base::text_format(TextId::SavedOnDevice, {{"name", view.current_name}}));
    } else if (const auto* failed = std::get_if<transport::transfer_status::Failed>(&view.status)) {
      constexpr TextId kWhat[] = {TextId::FileNotUploaded, TextId::FileNotDownloaded, TextId::MoveFailed,
                                  TextId::DeleteSelectionFailed};
      // The category picks the heading, and 3 or more falls on the last of the four, so a 5 reads
      // as a failed deletion and not past the table.
      fail(kWhat[std::min<std::size_t>(view.category, 3)], failed->text);
    }
  }
  // The picker does not list again when jobs finish; the browser does, since a job may have
  // changed the folder it shows.
  if (!finished || move_) return {};
  // Listing now would replace the pending request, for instance a pick whose answer would then be
  // ignored. The next listing to arrive sees the flag and lists once more.
  if (!request_.request.empty()) {
    relist_after_ = true;
    return {};
  }
  return list(location_.path, false);
}

}  // namespace vexa::app
