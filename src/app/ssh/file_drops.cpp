// Drops on the window: files dropped on a local shell are typed as quoted paths, text is
// pasted like any paste; files dropped on a remote folder are offered for upload there. Other
// pages, dialogs and SSH sessions take no files.
#include "app/ssh/file_drops.h"
#include "app/model/app_command.h"
#include "app/model/platform_services.h"

#include <algorithm>

#include "app/model/window_state.h"
#include "app/model/session_ops.h"
#include "app/pages/dropped_items.h"
#include "app/pages/image_file_preview.h"
#include "app/ssh/dropped_uploads.h"
#include "app/ssh/hand_off_notice.h"
#include "app/ssh/remote_folder_page.h"
#include "base/text.h"

namespace vexa::app {

// Hit-tests the position against the current dock layout: the hit's path leads to a leaf and its
// index to a session in it. There is no target without a position, or while a prompt or a page of
// the app stack is up. A session that is no terminal, has no transport or has a page showing over
// it is passed over too.
std::optional<SessionId> FileDrops::target_session(std::optional<PointPx> position) {
  if (!position || prompts_.shown() != nullptr || !pages_.app_stack().empty()) return std::nullopt;
  const WindowState& window = context_.window_state();
  const std::optional<PaneHit> hit = pane_hit_at(window.dock_layout, window.dock_root, position->x, position->y);
  if (!hit) return std::nullopt;
  const Session& session = leaf_at_path(window.dock_root, hit->path)->sessions[hit->index];
  if (!is_terminal(session) || !session.transport || pages_.showing(session.id))
    return std::nullopt;
  return session.id;
}

namespace {

// The remote folder on show that takes dropped files.
RemoteFolderPage* folder_taking_drops(PageRecord* current) {
  if (current == nullptr) return nullptr;
  auto* browser = dynamic_cast<RemoteFolderPage*>(current->page.get());
  // A folder page without a path has no destination to upload into. Callers rely on this check:
  // drop() dereferences the path without testing it again.
  return browser != nullptr && browser->location().path ? browser : nullptr;
}

}  // namespace

DropAnswer FileDrops::drag_over(std::span<const DropFormat> formats, std::optional<PointPx> position) {
  // Kept even when the answer turns out to be a refusal, since drop() picks its session from this
  // position.
  position_ = position;
  const auto offered = [&](DropFormat format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
  };
  // A folder page takes files wherever the pointer is, so the position is not consulted here, and
  // a drag offering text alone is refused.
  if (prompts_.shown() == nullptr && folder_taking_drops(pages_.current_page()) != nullptr) {
    return offered(DropFormat::Files) ? DropAnswer::AcceptFiles : DropAnswer::Refuse;
  }
  const std::optional<SessionId> target = target_session(position);
  if (!target) return DropAnswer::Refuse;
  const DockNode& root = context_.window_state().dock_root;
  // target_session has just read this id from the same dock tree, so the lookup finds it and the
  // result can be dereferenced.
  const auto found = find_session_path(root, *target);
  const Session& session = leaf_at_path(root, found->first)->sessions[found->second];
  // A local path means nothing to a program on a server.
  if (offered(DropFormat::Files) && !session.is_ssh) return DropAnswer::AcceptFiles;
  // Also reached by files over an SSH session: a drag offering both files and text there is
  // answered with AcceptText.
  if (offered(DropFormat::Text)) return DropAnswer::AcceptText;
  return DropAnswer::Refuse;
}

bool FileDrops::drop(const WindowEvent::FileDrop& drop) {
  if (RemoteFolderPage* browser = prompts_.shown() == nullptr ? folder_taking_drops(pages_.current_page()) : nullptr) {
    // This branch has no use for the position; clearing it keeps a later drop from landing at an
    // old place.
    position_.reset();
    if (drop.offered != DropFormat::Files || !drop.files) return false;
    StagedUploads staged = stage_dropped_uploads(*drop.files, *browser->location().path);
    std::optional<LoadedPreview> preview;
    // Only a drop of exactly one file gets a preview: one job holding one item. A picture dropped
    // with a folder makes two jobs and gets none. The preview is loaded before stage_uploads
    // because the pointer reaches into the staged jobs, which are moved away there.
    if (const auto* files = staged.jobs.size() == 1 ? std::get_if<transport::transfer_jobs::UploadItems>(&staged.jobs[0])
                                                     : nullptr;
        files != nullptr && files->items.size() == 1) {
      preview = load_image_file(files->items[0], [this](std::span<const std::uint8_t> bytes, std::uint32_t side) {
        return context_.platform().decode_picture(bytes, side);
      });
    }
    AppAction asked = browser->stage_uploads(std::move(staged));
    auto* prompt = std::get_if<AppAction::Prompt>(&asked.value);
    // An answer that asks nothing, or a question without a picture, is carried out like any other
    // action of the page.
    if (prompt == nullptr || !preview) {
      commands_.send(AppCommand::Perform{std::move(asked)});
      return true;
    }
    // One picture dropped: the question shows it.
    PromptDialog dialog = prompt_dialog(std::move(prompt->title), std::move(prompt->message), std::move(prompt->button),
                                        std::move(prompt->action));
    // Ties the question to the folder page that staged the uploads; the current page exists, since
    // the folder was found through it.
    dialog.owner_page = pages_.current_page()->serial;
    dialog.image = std::move(preview->pixels);
    return prompts_.queue(std::move(dialog));
  }
  // Taking the position also empties it, so each drag position serves one drop.
  const std::optional<SessionId> target = target_session(std::exchange(position_, std::nullopt));
  if (!target) return false;
  if (drop.offered == DropFormat::Text) {
    if (!drop.text || drop.text->empty()) return false;
    commands_.send(AppCommand::PasteIntoSession{*target, *drop.text});
    return true;
  }
  if (!drop.files || drop.files->empty()) return false;
  const std::expected<std::string, DropRefusal> text = dropped_items_text(*drop.files);
  if (!text) {
    DockNode& root = context_.window_state().dock_root;
    const auto found = find_session_path(root, *target);
    Session& session = leaf_at_path(root, found->first)->sessions[found->second];
    const base::TextId why = text.error() == DropRefusal::ControlCharacter ? base::TextId::DropNameHasControl
                                                                          : base::TextId::DropNotLocal;
    // The refusal is shown on the session's own card, and the drop counts as taken because the
    // user has been told why nothing was typed.
    note_card_redraw(context_, show_hand_off_failure(session, base::text_string(why), std::nullopt));
    return true;
  }
  commands_.send(AppCommand::PasteIntoSession{*target, *text});
  return true;
}

}  // namespace vexa::app
