// The new-folder and rename form: its texts, the checks of a typed name and the server's answer.
#include "app/ssh/remote_name_form.h"

#include <algorithm>
#include <utility>

#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "ssh_client/remote_files_error.h"

namespace vexa::app {

namespace {

using base::TextId;
using ssh_client::RemoteEntryKind;
namespace results = transport::remote_files_results;

// Both link kinds share one title. Other leaves the switch and gets the title after it, as would a
// value outside the enumerators.
TextId rename_title(RemoteEntryKind kind) {
  switch (kind) {
    case RemoteEntryKind::Folder: return TextId::RenameFolderTitle;
    case RemoteEntryKind::FolderLink:
    case RemoteEntryKind::Link: return TextId::RenameLinkTitle;
    case RemoteEntryKind::File: return TextId::RenameFileTitle;
    case RemoteEntryKind::Other: break;
  }
  return TextId::RenameSpecialTitle;
}

// Groups the kinds just as rename_title() does, so the title and the failure text speak of the
// same sort of entry; a new kind needs a case in both.
TextId rename_failure(RemoteEntryKind kind) {
  switch (kind) {
    case RemoteEntryKind::Folder: return TextId::FolderNotRenamed;
    case RemoteEntryKind::FolderLink:
    case RemoteEntryKind::Link: return TextId::LinkNotRenamed;
    case RemoteEntryKind::File: return TextId::FileNotRenamed;
    case RemoteEntryKind::Other: break;
  }
  return TextId::SpecialNotRenamed;
}

}  // namespace

// Leaves creating_ at its default of true, which is what makes this a new-folder form; the old_
// fields stay empty and go unused.
RemoteNameForm::RemoteNameForm(std::shared_ptr<const transport::TransferServer> server, std::string folder,
                               std::vector<std::string> existing_names, Finished finished)
    : server_(std::move(server)), folder_(std::move(folder)), existing_names_(std::move(existing_names)),
      finished_(std::move(finished)) {}

// Delegates to the new-folder constructor, then switches the form to renaming. The name, path and
// kind are copied, so the form does not keep a reference to the entry.
RemoteNameForm::RemoteNameForm(std::shared_ptr<const transport::TransferServer> server, std::string folder,
                               std::vector<std::string> existing_names, const ssh_client::RemoteEntry& entry,
                               Finished finished)
    : RemoteNameForm(std::move(server), std::move(folder), std::move(existing_names), std::move(finished)) {
  creating_ = false;
  old_name_ = entry.name;
  old_path_ = entry.path;
  entry_kind_ = entry.kind;
  // A rename starts from the name it changes.
  base::text_field_set_text(name_field_, old_name_);
}

std::string RemoteNameForm::title() const {
  return base::text_string(creating_ ? TextId::NewFolderTitle : rename_title(entry_kind_));
}

std::optional<std::string> RemoteNameForm::subtitle() const { return ssh_client::slash_path_to_windows(folder_, false); }

// Neither field is cleared by typing: if "a" was refused, "ab" hides the banner and going back to
// "a" shows it again. An error without a rejected name stays whatever is typed.
std::optional<Banner> RemoteNameForm::banner() const {
  if (!error_) return std::nullopt;
  // A refused name stops showing as soon as the name is edited.
  if (rejected_name_ && *rejected_name_ != base::text_field_text(name_field_)) return std::nullopt;
  return Banner{*error_, Banner::kWarning};
}

std::vector<FormField> RemoteNameForm::form_fields() const {
  FormField field;
  field.kind = FormField::Kind::TextInput;
  // Points at the form's own field, the one submit() reads, so the pointer holds only while the
  // form lives.
  field.input = &name_field_;
  field.label = base::text(TextId::Name);
  return {std::move(field)};
}

std::vector<FooterButton> RemoteNameForm::buttons() const {
  return {FooterButton{remote_page_action(kSave), base::text_string(TextId::Save),
                       FooterButton::kPrimary}};
}

void RemoteNameForm::refuse(TextId reason, std::string name) {
  error_ = base::text_string(reason);
  rejected_name_ = std::move(name);
}

// Leaves rejected_name_ alone: this error is about the attempt, not the spelling, and submit() has
// already cleared the name before sending.
void RemoteNameForm::fail(std::string_view error) {
  const TextId what = creating_ ? TextId::FolderNotCreated : rename_failure(entry_kind_);
  error_ = base::text_format(TextId::ActionError, {{"what", base::text(what)}, {"error", error}});
}

// Runs for Save and again after a trusted host key or a sign-in. Each run reads the field afresh
// and repeats the checks, so a retry sends what is typed now.
AppAction RemoteNameForm::submit() {
  std::string name = base::text_field_text(name_field_);
  // An unchanged name closes the form without a request and leaves finished_ unset. This comes
  // before the duplicate check, which would refuse the old name if the list holds it.
  if (!creating_ && name == old_name_) return AppAction::ClosePage{};
  // The name becomes one path component on the server: never ".", "..", empty or with a "/".
  if (!ssh_client::is_valid_remote_name(name)) {
    refuse(TextId::NameNotUsable, std::move(name));
    return {};
  }
  // The match is exact, so "Docs" passes beside "docs". The list dates from when the form was
  // built; a name added on the server since then is not noticed here.
  if (std::find(existing_names_.begin(), existing_names_.end(), name) != existing_names_.end()) {
    refuse(TextId::NameAlreadyExists, std::move(name));
    return {};
  }
  // A rejected name left over from an earlier try would make banner() hide the error of this
  // request.
  rejected_name_.reset();
  error_.reset();
  std::string target = ssh_client::join_remote_path(folder_, name);
  // Kept apart from the field, which may be edited before the answer arrives; the local name is
  // moved into the request below.
  submitted_name_ = name;
  auto request = request_.renew();
  if (creating_) {
    return remote_files_request(server_, std::move(request),
                                transport::remote_files_ops::CreateFolder{std::move(target), std::move(name)});
  }
  return remote_files_request(server_, std::move(request),
                              transport::remote_files_ops::Rename{old_path_, std::move(target), std::move(name)});
}

AppAction RemoteNameForm::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kRemotePageFamily) return {};
  switch (action.code) {
    // Save does nothing while a request is out, so a second press cannot send the same change
    // twice.
    case kSave: return request_.empty() ? submit() : AppAction{};
    case kTrustHostKeyCode: {
      if (!host_key_) return {};
      // Takes the question out of host_key_, so repeating the action without a new question does
      // nothing.
      const ssh_client::SshHostKeyPrompt prompt = *std::exchange(host_key_, std::nullopt);
      if (auto trusted = trust_host_key(*server_, prompt); !trusted) {
        error_ = trusted.error();
        rejected_name_.reset();
        return {};
      }
      return submit();
    }
    default: return {};
  }
}

AppAction RemoteNameForm::resume_action() {
  auto resumed = sign_in_.resume(
      server_, [this] { return submit(); }, [this](std::string_view text) { fail(text); });
  return resumed ? std::move(*resumed) : AppAction{};
}

// With a request out, leaving takes two steps: the first drops the request, the next closes the
// form.
AppAction RemoteNameForm::navigate_back() {
  if (request_.empty()) return AppAction::ClosePage{};
  request_ = RequestHolder{};  // cancels the request; the form stays for another try
  return {};
}

// An event that is not the answer to this form's current request is left untouched in the caller's
// optional; one that is gets consumed.
AppAction RemoteNameForm::on_task_result(std::optional<PageEvent>& event) {
  if (!event) return {};
  auto* files = std::get_if<RemoteFilesTaskResult>(&*event);
  if (files == nullptr || !request_.awaits(files->request)) return {};
  // Progress does not end a request.
  if (std::holds_alternative<results::TextProgress>(files->result)) return {};
  // The result is moved out first because files points into the event, which the reset below
  // destroys.
  auto result = std::move(files->result);
  (void)request_.take(files->request);
  event.reset();
  return std::visit(
      base::Overloaded{
          [&](results::Done&) -> AppAction {
            // Reports the name that was sent, not the field's present text. The holder is optional
            // and is filled before the form closes.
            if (finished_) *finished_ = submitted_name_;
            return AppAction::ClosePage{};
          },
          [&](results::HostKeyFirst& key) -> AppAction {
            // The question is stored so that handle_action() can trust this key and submit again.
            host_key_ = host_key_question(key.error);
            return host_key_ ? host_key_prompt(*host_key_) : AppAction{};
          },
          [&](results::SignInFirst& failure) -> AppAction {
            // Without a sign-in to wait for, the form stays open and shows that one is needed.
            if (auto asked = sign_in_.ask(*server_, failure.server)) return std::move(*asked);
            fail(sign_in_needed_text(*server_));
            return {};
          },
          [&](results::Failed& failed) -> AppAction {
            fail(failed.text);
            return {};
          },
          [](auto&) -> AppAction { return {}; },
      },
      result);
}

}  // namespace vexa::app
