// A picture pasted into an SSH session: the PNG is kept in a private file, the server says where
// it would go (its temporary folder) and whether the name is taken there, the user agrees (or
// [terminal.ssh-files] says to send without asking), the transfer queue sends it, and once it is
// there its remote path is typed into the session. Text on the clipboard pastes as text.
#include "app/ssh/clipboard_hand_off.h"
#include "app/model/app_command.h"
#include "app/model/app_event.h"
#include "app/model/window_state.h"
#include "app/model/platform_services.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/model/session_ops.h"
#include "app/pages/clipboard_image.h"
#include "app/pages/dropped_items.h"
#include "app/pages/image_file_preview.h"
#include "app/ssh/hand_off_notice.h"
#include "app/ssh/transfer_presentation.h"
#include "base/markup.h"
#include "base/text.h"
#include "ssh_client/remote_files_error.h"
#include "transport/remote_files_text.h"
#include "transport/remote_files_workers.h"

namespace vexa::app {

namespace {

constexpr std::string_view kPng = "image/png";

// Only an item marked temporary loses its file; any other path is left alone. A failed removal is
// ignored so that clean-up can't stop the caller.
void remove_item_file(const transport::LocalItem& item) {
  std::error_code ignored;
  if (item.temporary) std::filesystem::remove(item.path, ignored);
}

// The effective user id keeps users of one shared temporary folder apart: id 1000 under /tmp gives
// /tmp/vexa-1000. This only forms the path and creates nothing.
std::filesystem::path fallback_image_folder() {
  std::error_code failed;
  std::filesystem::path temp = std::filesystem::temp_directory_path(failed);
  if (failed) temp = "/tmp";
  return temp / ("vexa-" + std::to_string(::geteuid()));
}

}  // namespace

// True means that a read of the picture was requested, not that anything was sent; the bytes come
// back later through take_image. Each false leaves the paste to be handled as text.
bool ClipboardHandOff::start() {
  const WindowState& window = context_.window_state();
  if (clipboard_ == nullptr || context_.settings().ssh_files_mode == SshFilesMode::Off || window.dock_layout.empty()) {
    return false;
  }
  const Session& session = window.active_session();
  if (!is_terminal(session) || !session.transport || !session.ssh || !session.ssh->files) return false;
  const std::vector<std::string> formats = clipboard_->available_formats();
  const auto offered = [&](std::string_view type) { return std::ranges::find(formats, type) != formats.end(); };
  // A picture that comes with its text (cells of a sheet, a page's selection) pastes as text.
  if (!offered(kPng) || offered("text/plain")) return false;
  // The callback holds a sender and the session's id, not a reference to the session, since the
  // tab may close before the picture arrives. take_image looks the id up again.
  clipboard_->read(kPng, [sender = context_.sender(), id = session.id](std::optional<std::vector<std::uint8_t>> png) {
    push_app_event(sender, AppEvent::ClipboardImage{id, std::move(png)});
  });
  return true;
}

// Ends silently when the tab is gone, the picture is empty or the session no longer has its file
// access. Past those checks, a failure is shown on the session's card.
void ClipboardHandOff::take_image(SessionId id, std::optional<std::vector<std::uint8_t>> png) {
  DockNode& root = context_.window_state().dock_root;
  const auto found = find_session_path(root, id);
  if (!found || !png || png->empty()) return;
  Session& session = leaf_at_path(root, found->first)->sessions[found->second];
  if (!session.ssh || !session.ssh->files) return;
  const std::string name = clipboard_image_name(clipboard_ != nullptr ? clipboard_->content_file_name() : std::nullopt,
                                                base::clock_local_now(context_.clock()));
  const std::int64_t millis = base::wall_clock_now(context_.clock()).millis_since_epoch;
  std::optional<transport::LocalItem> item;
  // The time is scaled from milliseconds to nanoseconds: 1,700,000,000,123 becomes
  // 1,700,000,000,123,000,000. A negative time is refused first, because the cast to unsigned
  // would turn it into a huge value.
  if (const auto folder = private_image_folder(fallback_image_folder()); folder && millis >= 0) {
    item = clipboard_image_file(*png, name, *folder, static_cast<std::uint64_t>(millis) * 1'000'000u);
  }
  if (!item) {
    show_failure(session, name, std::nullopt);
    return;
  }
  // This number links the worker's answer and the dialog's actions to the waiting entry. Once the
  // entry is gone a late answer finds nothing and is ignored.
  const std::uint64_t number = hand_offs_.next++;
  const auto server = session.ssh->files;
  // Copied because the item is moved into the entry on the next line, while the worker still needs
  // its name.
  const std::string item_name = item->name;
  // Stored before the worker starts, so that a failed start, passed to take_target below, finds
  // the entry, shows the failure and removes the file.
  hand_offs_.waiting.emplace(number, PendingHandOff{id, std::move(*item), server, std::nullopt});
  const auto started = transport::start_hand_off_worker(
      server, item_name, std::nullopt,
      [sender = context_.sender(), number](std::expected<transport::HandOffTarget, std::string> target) {
        push_app_event(sender, AppEvent::HandOffTarget{number, std::move(target)});
      });
  if (!started) take_target(number, std::unexpected(started.error().short_text()));
}

// The entry stays in waiting until upload() or drop() takes it out, so each path from here calls
// one of them or queues a dialog whose actions do.
void ClipboardHandOff::take_target(std::uint64_t number, std::expected<transport::HandOffTarget, std::string> target) {
  const auto pending = hand_offs_.waiting.find(number);
  if (pending == hand_offs_.waiting.end()) return;
  PendingHandOff& hand_off = pending->second;
  DockNode& root = context_.window_state().dock_root;
  const auto found = find_session_path(root, hand_off.session);
  if (!found || !target) {
    // With the tab still there, this branch can only mean that target holds an error, so reading
    // error() is valid. With the tab gone, the file is dropped without a message.
    if (found) {
      Session& session = leaf_at_path(root, found->first)->sessions[found->second];
      show_failure(session, hand_off.item.name, std::move(target.error()));
    }
    // Comes last because hand_off and the name used above live in the entry that this erases.
    drop(number);
    return;
  }
  // Set before either path below, since upload() refuses an entry without a folder.
  hand_off.folder = target->folder;
  // Even in Upload mode a taken name leads to the question, so nothing is replaced without an
  // answer.
  if (!target->name_taken && context_.settings().ssh_files_mode == SshFilesMode::Upload) {
    upload(number, false);
    return;
  }
  const std::string size = transport::format_byte_size(hand_off.item.size);
  PromptDialog dialog;
  if (target->name_taken) {
    dialog = prompt_dialog(
        base::text_format(base::TextId::UploadToServer, {{"server", hand_off.server->label}}),
        base::text_format(base::TextId::UploadNameTaken,
                          {{"name", base::emphasize(hand_off.item.name)},
                           {"folder", base::emphasize(target->folder)},
                           {"size", size}}),
        base::text_string(base::TextId::Replace), PromptAction::UploadHandOff{number, true});
    // Replace is marked as dangerous and loses its primary look; Keep both goes in after it at
    // index 1 and takes the focus, so overwriting is not the preselected choice.
    dialog.items.front().danger = true;
    dialog.items.front().primary = false;
    dialog.items.insert(dialog.items.begin() + 1,
                        DialogItem{base::text_string(base::TextId::KeepBoth),
                                   PromptAction::UploadHandOff{number, false}, true, false});
    dialog.focused = 1;
  } else {
    const std::string path = ssh_client::join_remote_path(target->folder, hand_off.item.name);
    dialog = prompt_dialog(
        base::text_format(base::TextId::UploadToServer, {{"server", hand_off.server->label}}),
        base::text_format(base::TextId::UploadDestination,
                          {{"path", base::emphasize(path)}, {"size", size}}),
        base::text_string(base::TextId::Upload), PromptAction::UploadHandOff{number, false});
  }
  // Cancelled or dismissed, the picture's file goes.
  dialog.items.back().action = PromptAction::DropHandOff{number};
  // Needed beside the button's action: a dialog closed without a choice would otherwise leave the
  // entry and its file waiting until the tab closes.
  dialog.dismiss = PromptAction::DropHandOff{number};
  dialog.owner_session = hand_off.session;
  // The preview is optional: if the picture can't be loaded, the question is asked without it.
  if (auto preview = load_image_file(hand_off.item, [this](std::span<const std::uint8_t> bytes, std::uint32_t side) {
        return context_.platform().decode_picture(bytes, side);
      })) {
    dialog.image = std::move(preview->pixels);
  }
  prompts_.queue(std::move(dialog));
}

// False when the number is unknown or no folder has been set yet. The entry is erased on the way,
// so a second answer for the same number does nothing.
bool ClipboardHandOff::upload(std::uint64_t number, bool replace) {
  const auto pending = hand_offs_.waiting.find(number);
  if (pending == hand_offs_.waiting.end() || !pending->second.folder) return false;
  PendingHandOff hand_off = std::move(pending->second);
  hand_offs_.waiting.erase(pending);
  // Copied before the item is moved into the job, as the upload record and the card both need the
  // name.
  std::string name = hand_off.item.name;
  transport::transfer_jobs::Send send{replace, std::move(hand_off.folder), {std::move(hand_off.item)}};
  const std::uint64_t id = transfers_.enqueue(std::move(hand_off.server), std::move(send));
  // From here on the queue's id is the key, not the hand-off number, because the queue's updates
  // carry that id.
  hand_offs_.uploads.emplace(id, HandOffUpload{hand_off.session, name});
  DockNode& root = context_.window_state().dock_root;
  if (const auto found = find_session_path(root, hand_off.session)) {
    // Replaces any earlier record, so the card now belongs to this upload; an older one is still
    // followed for its path.
    leaf_at_path(root, found->first)->sessions[found->second].card_transfer = Session::CardTransfer{id, std::move(name)};
  }
  commands_.send(AppCommand::OfferTransferUpdate{});
  return true;
}

// The file goes before the entry, which holds its path. A picture already passed to upload() is no
// longer in waiting, so this returns false and leaves its file alone.
bool ClipboardHandOff::drop(std::uint64_t number) {
  const auto pending = hand_offs_.waiting.find(number);
  if (pending == hand_offs_.waiting.end()) return false;
  remove_item_file(pending->second.item);
  hand_offs_.waiting.erase(pending);
  return true;
}

// Touches only waiting pictures. Uploads under way stay listed, and follow() copes with their
// session being gone.
void ClipboardHandOff::drop_session(SessionId session) {
  std::erase_if(hand_offs_.waiting, [&](const auto& entry) {
    if (entry.second.session != session) return false;
    remove_item_file(entry.second.item);
    return true;
  });
}

// Takes running uploads first, then finished ones. Final states are skipped in the first loop, so
// an ending is handled once, in the second.
void ClipboardHandOff::follow(const TransferUpdate& update) {
  DockNode& root = context_.window_state().dock_root;
  for (const auto& [job, upload] : hand_offs_.uploads) {
    const auto view = std::ranges::find(update.views, job, &TransferView::id);
    const auto found = find_session_path(root, upload.session);
    if (view == update.views.end() || !found || transport::is_final(view->status)) continue;
    show_card(leaf_at_path(root, found->first)->sessions[found->second], *view);
  }
  for (const TransferView& view : update.finished) {
    const auto upload = hand_offs_.uploads.find(view.id);
    if (upload == hand_offs_.uploads.end()) continue;
    const HandOffUpload ended = std::move(upload->second);
    // Erased before the tab is looked up, so the record goes even if the session has closed, and
    // the path can't be typed twice.
    hand_offs_.uploads.erase(upload);
    const auto found = find_session_path(root, ended.session);
    if (!found) continue;
    // Types the path the queue reports, not the name first asked for, which may differ when both
    // files are kept. Quoting keeps a path with a space in it one shell word.
    if (std::holds_alternative<transport::transfer_status::Done>(view.status) && !view.sent_paths.empty()) {
      commands_.send(
          AppCommand::PasteIntoSession{ended.session, shell_quote_path(view.sent_paths.front())});
    }
    show_card(leaf_at_path(root, found->first)->sessions[found->second], view);
  }
}

// If job 8 follows job 7 in a session, news of 7 stops here, though follow() still types its path.
void ClipboardHandOff::show_card(Session& session, const TransferView& view) {
  // A later upload of the session has the card.
  if (!session.card_transfer || session.card_transfer->job != view.id) return;
  session.card_transfer->running = !transport::is_final(view.status);
  note_card_redraw(context_, show_hand_off_notice(session, hand_off_card_notice(view, session.card_transfer->name)));
}

// Serves failures that come before a job is queued; later ones reach the card through show_card().
void ClipboardHandOff::show_failure(Session& session, const std::string& name, std::optional<std::string> detail) {
  note_card_redraw(context_, show_hand_off_failure(session, base::text_format(base::TextId::UploadFailed, {{"name", name}}),
                                        std::move(detail)));
}

// Needs card_transfer to be set. The queue gives the new attempt its own id, and follow() erased
// the old record at the end, so a new one is added or the path would never be typed.
bool ClipboardHandOff::retry(Session& session) {
  const std::optional<std::uint64_t> again = transfers_.retry(session.card_transfer->job);
  if (!again) return false;
  hand_offs_.uploads.emplace(*again, HandOffUpload{session.id, session.card_transfer->name});
  session.card_transfer = Session::CardTransfer{*again, session.card_transfer->name};
  commands_.send(AppCommand::OfferTransferUpdate{});
  return true;
}

// Closes the card only. The upload stays recorded, so its path is still typed at the end, while
// show_card() ignores its news for lack of a card_transfer.
bool ClipboardHandOff::close_card(Session& session) {
  session.card_transfer.reset();
  note_card_redraw(context_, show_hand_off_notice(session, session::empty_session_notice(session::NoticeKind::HandOff)));
  return true;
}

}  // namespace vexa::app
