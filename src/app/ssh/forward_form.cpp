/*
 * Shows one port forward as an editable form and turns its buttons and dropdown choices into calls
 * on the forward service. Dropdowns and buttons hand out page actions that come back through
 * handle_action, while typed text goes straight into the form's own text fields and is read only
 * on saving. A failed save, start or removal sets the banner message and leaves the form open.
 * Success writes a message into the state shared with the list and closes the page.
 */
#include "app/ssh/forward_form.h"

#include <algorithm>
#include <utility>

#include "app/model/app_action.h"
#include "app/ssh/forward_actions.h"
#include "base/text.h"
#include "ssh_client/ssh_error.h"
#include "transport/forward_service.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using base::TextId;
using transport::ForwardKind;
namespace code = forward_action;

std::string text_of(TextId id) { return base::text_string(id); }

TextId kind_choice_label(ForwardKind kind) {
  switch (kind) {
    case ForwardKind::Local: return TextId::ForwardKindLocalHint;
    case ForwardKind::Remote: return TextId::ForwardKindRemoteHint;
    case ForwardKind::Proxy: return TextId::ForwardKindProxyHint;
  }
  // Reached only by a value outside the named kinds.
  return TextId::ForwardKindLocalHint;
}

}  // namespace

ForwardForm::ForwardForm(std::shared_ptr<transport::SshServices> services, std::shared_ptr<ForwardsShared> shared,
                         ForwardFormSetup setup)
    : services_(std::move(services)),
      shared_(std::move(shared)),
      servers_(std::move(setup.servers)),
      forward_id_(setup.forward.id),
      server_id_(setup.forward.server_id),
      kind_(setup.forward.kind),
      start_on_launch_(setup.forward.start_on_launch),
      running_(setup.running) {
  const transport::SavedForward& forward = setup.forward;
  // A new forward, with id 0, keeps its text fields empty instead of showing a stored port number
  // of 0.
  if (forward.id != 0) {
    port_text_ = base::TextField(std::to_string(forward.port));
    if (forward.destination) {
      destination_text_ = base::TextField(ssh_client::host_port_text(forward.destination->host, forward.destination->port));
    }
    name_text_ = base::TextField(forward.name);
  }
}

// Field positions passed to this page are indexes into this list, not values of Field. For a proxy
// GoesTo is missing, so index 3 means Name, while for the other kinds it means GoesTo.
// form_fields, field_choices and text_field_mut all go through here, which keeps their positions
// in step when the kind changes.
std::vector<ForwardForm::Field> ForwardForm::fields() const {
  std::vector<Field> fields{Field::Server, Field::Type, Field::Port};
  if (kind_ != ForwardKind::Proxy) fields.push_back(Field::GoesTo);
  fields.push_back(Field::Name);
  fields.push_back(Field::Starts);
  return fields;
}

std::string ForwardForm::title() const { return text_of(TextId::Forward); }

std::optional<std::string> ForwardForm::description() const {
  switch (kind_) {
    case ForwardKind::Local: return text_of(TextId::LocalForwardExplained);
    case ForwardKind::Remote: return text_of(TextId::RemoteForwardExplained);
    case ForwardKind::Proxy: return text_of(TextId::ProxyForwardExplained);
  }
  return std::nullopt;
}

std::optional<Banner> ForwardForm::banner() const {
  if (!message_) return std::nullopt;
  return Banner{*message_, Banner::kWarning};
}

std::vector<FormField> ForwardForm::form_fields() const {
  std::vector<FormField> out;
  for (const Field field : fields()) {
    FormField f;
    switch (field) {
      case Field::Server: {
        f.kind = FormField::Kind::Dropdown;
        f.label = text_of(TextId::ForwardServerLabel);
        const auto server = std::find_if(servers_.begin(), servers_.end(),
                                         [&](const transport::ServerListEntry& s) { return s.id == server_id_; });
        // The saved server may be missing from the list taken when the form opened; save() refuses
        // the same case with the same text.
        f.value = server != servers_.end() ? server->name : text_of(TextId::ServerNoLongerAvailable);
        break;
      }
      case Field::Type:
        f.kind = FormField::Kind::Dropdown;
        f.label = text_of(TextId::ForwardKindLabel);
        f.value = text_of(kind_choice_label(kind_));
        break;
      case Field::Port:
        f.kind = FormField::Kind::TextInput;
        // Points at the form's own text rather than a copy, so the returned fields must not
        // outlive the form.
        f.input = &port_text_;
        f.label = text_of(kind_ == ForwardKind::Remote ? TextId::ForwardPortOnServerLabel : TextId::ForwardPortHereLabel);
        f.hint = text_of(kind_ == ForwardKind::Proxy ? TextId::ProxyPortExample : TextId::LocalPortExample);
        break;
      case Field::GoesTo:
        f.kind = FormField::Kind::TextInput;
        f.input = &destination_text_;
        f.label = text_of(TextId::ForwardDestinationLabel);
        f.hint = text_of(kind_ == ForwardKind::Remote ? TextId::RemoteDestinationExample
                                                      : TextId::LocalDestinationExample);
        break;
      case Field::Name:
        f.kind = FormField::Kind::TextInput;
        f.input = &name_text_;
        f.label = text_of(TextId::Name);
        f.hint = text_of(TextId::ForwardServerPortHint);
        break;
      case Field::Starts:
        f.kind = FormField::Kind::Dropdown;
        f.label = text_of(TextId::ForwardStartsLabel);
        f.value = text_of(start_on_launch_ ? TextId::StartsWhenVexaOpens : TextId::StartsWhenYouStart);
        break;
    }
    out.push_back(std::move(f));
  }
  return out;
}

// Each choice carries the action that applies it, which handle_action later receives with the
// picked value. Text fields and positions past the end have no choices.
std::optional<std::vector<FieldChoice>> ForwardForm::field_choices(std::size_t field) const {
  const std::vector<Field> shown = fields();
  if (field >= shown.size()) return std::nullopt;
  std::vector<FieldChoice> choices;
  switch (shown[field]) {
    case Field::Server:
      for (const transport::ServerListEntry& server : servers_) {
        choices.push_back({server.name, forward_page_action(code::kChooseServer, server.id)});
      }
      return choices;
    case Field::Type:
      for (const ForwardKind kind : {ForwardKind::Local, ForwardKind::Remote, ForwardKind::Proxy}) {
        // The kind travels as its number, and handle_action checks the range before casting it
        // back.
        choices.push_back({text_of(kind_choice_label(kind)),
                           forward_page_action(code::kChooseKind, static_cast<std::uint64_t>(kind))});
      }
      return choices;
    case Field::Starts:
      choices.push_back({text_of(TextId::StartsWhenYouStart), forward_page_action(code::kChooseStarts, 0)});
      choices.push_back({text_of(TextId::StartsWhenVexaOpens), forward_page_action(code::kChooseStarts, 1)});
      return choices;
    default: return std::nullopt;
  }
}

// Gives the live text for editing in place; null for dropdowns and for positions past the end.
base::TextField* ForwardForm::text_field_mut(std::size_t field) {
  const std::vector<Field> shown = fields();
  if (field >= shown.size()) return nullptr;
  switch (shown[field]) {
    case Field::Port: return &port_text_;
    case Field::GoesTo: return &destination_text_;
    case Field::Name: return &name_text_;
    default: return nullptr;
  }
}

std::vector<FooterButton> ForwardForm::buttons() const {
  std::vector<FooterButton> buttons;
  // A forward that was running when the form opened has nothing to start, so Save becomes the
  // primary button in place of Save and Start.
  if (!running_) {
    buttons.push_back({forward_page_action(code::kSaveAndStart), text_of(TextId::SaveAndStart), FooterButton::kPrimary});
  }
  buttons.push_back({forward_page_action(code::kSave), text_of(TextId::Save),
                     running_ ? FooterButton::kPrimary : FooterButton::kPlain});
  // Only a stored forward can be deleted. A new one gains this button once its first save has
  // given it an id, as after a save whose start failed.
  if (forward_id_ != 0) buttons.push_back({forward_page_action(code::kDelete), text_of(TextId::Delete)});
  return buttons;
}

AppAction ForwardForm::handle_action(const PageAction& action, std::optional<std::size_t>) {
  // Codes are plain small numbers that mean something only within their family, so the family is
  // checked before the code.
  if (action.tag != kForwardsFamily) return {};
  switch (action.code) {
    case code::kDelete:
      if (forward_id_ == 0) return {};
      // Nothing is removed yet: the prompt's confirm button sends kDeleteConfirmed back to this
      // page, and that case does the removal.
      return AppAction::Prompt{text_of(TextId::DeleteForwardTitle),
                               text_of(running_ ? TextId::DeleteRunningForwardBody : TextId::DeleteForwardBody),
                               text_of(TextId::Delete),
                               PromptAction::RunPageAction{std::nullopt, forward_page_action(code::kDeleteConfirmed)}};
    case code::kDeleteConfirmed: {
      if (forward_id_ == 0) return {};
      if (auto removed = services_->forwards().remove_forward(forward_id_); !removed) {
        message_ = std::move(removed.error());
        return {};
      }
      shared_->message = text_of(TextId::DeletedForward);
      return AppAction::ClosePage{};
    }
    case code::kSave: return save(false);
    case code::kSaveAndStart: return save(true);
    case code::kChooseServer: server_id_ = action.value; return {};
    case code::kChooseKind:
      // A number above Proxy is ignored and the kind stays as it was. Changing the kind leaves the
      // destination text alone, so switching to a proxy and back brings it back.
      if (action.value <= static_cast<std::uint64_t>(ForwardKind::Proxy)) kind_ = static_cast<ForwardKind>(action.value);
      return {};
    case code::kChooseStarts: start_on_launch_ = action.value == 1; return {};
    default: return {};
  }
}

// Checks the server, the port and then the destination, stopping at the first failure, so nothing
// is stored until all of them pass. Storing comes before starting, because start_forward needs the
// id that the save returns.
AppAction ForwardForm::save(bool start) {
  // Drops the message of an earlier attempt, so the banner speaks only of this one.
  message_.reset();
  if (std::none_of(servers_.begin(), servers_.end(),
                   [&](const transport::ServerListEntry& s) { return s.id == server_id_; })) {
    message_ = text_of(TextId::ServerNoLongerAvailable);
    return {};
  }
  auto port = transport::validate_forward_port(base::text_field_text(port_text_));
  if (!port) {
    message_ = std::move(port.error());
    return {};
  }
  // The destination starts out empty and is filled only for kinds that have one; text left in the
  // hidden field of a proxy is neither parsed nor saved.
  transport::SavedForward candidate{forward_id_, server_id_, kind_, *port, std::nullopt,
                                    base::text_field_text(name_text_), start_on_launch_};
  if (kind_ != ForwardKind::Proxy) {
    auto destination = transport::parse_destination_text(base::text_field_text(destination_text_));
    if (!destination) {
      message_ = std::move(destination.error());
      return {};
    }
    candidate.destination = std::move(*destination);
  }
  auto saved = services_->forwards().save_forward(std::move(candidate));
  if (!saved) {
    message_ = std::move(saved.error());
    return {};
  }
  // From here on the form edits what it stored: a retry after a failed start saves no copy.
  forward_id_ = *saved;
  if (start) {
    // The shared records are updated before the start is requested, so they already name this
    // forward while it starts. If the start fails they stay that way, and the forward remains
    // stored with the form open on it.
    shared_->announced_failures.erase(*saved);
    shared_->user_started.insert(*saved);
    if (auto started = services_->forwards().start_forward(*saved); !started) {
      message_ = std::move(started.error());
      return {};
    }
  }
  // A plain save clears the announced failure as well, since the settings behind it may have
  // changed.
  shared_->announced_failures.erase(*saved);
  // A running forward is entered even when it is only saved; after Save and Start the id is
  // already in the set and this changes nothing.
  if (start || running_) shared_->user_started.insert(*saved);
  shared_->message = text_of(start ? TextId::SavedAndStartedForward : TextId::SavedForward);
  return AppAction::ClosePage{};
}

}  // namespace vexa::app
