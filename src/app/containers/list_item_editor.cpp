/*
 * Lets the user fill in one port, folder, volume, variable, build argument or capability and
 * appends it to a list that the opener shares with the page. The kind decides the field ids, and
 * everything else is keyed by those ids: which text field or drop-down a field uses, its value and
 * its choices. Choices come back through handle_action and change the page's state; Add runs parse
 * and, if that yields an entry, moves it into the target and closes the page. The banner runs the
 * same parse, so it reports just what Add would refuse. A folder can also come from a picker,
 * whose answer arrives later in on_task_result.
 */
#include "app/containers/list_item_editor.h"

#include <algorithm>
#include <utility>

#include "app/containers/container_form_checks.h"
#include "app/containers/containers_page.h"
#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "base/overloaded.h"
#include "base/text.h"

namespace vexa::app {

namespace {

using base::TextId;
namespace act = list_editor_action;

// Field ids: the lines of the field label text.
constexpr std::uint8_t kContainerPort = 0;
constexpr std::uint8_t kProtocol = 1;
constexpr std::uint8_t kHostPort = 2;
constexpr std::uint8_t kListensOn = 3;
constexpr std::uint8_t kHostFolder = 4;
constexpr std::uint8_t kVolume = 5;
constexpr std::uint8_t kContainerPath = 6;
constexpr std::uint8_t kAccess = 7;
constexpr std::uint8_t kName = 8;
constexpr std::uint8_t kValue = 9;
constexpr std::uint8_t kCapability = 10;
// kHints in form_fields has one place per id up to this one, so a new id needs an entry there too.
constexpr std::uint8_t kChange = 11;

// Carries the field's id, not its position in the form. The form flag is what handle_action checks
// before it accepts an action.
PageAction editor_action(std::uint8_t code, std::uint8_t field = 0, std::uint64_t index = 0) {
  return PageAction{kContainersFamily, code, field, kListEditorForm, index};
}

std::string line(TextId id, std::size_t index) { return std::string(base::text_line(id, index)); }

// One or more ASCII digits after an optional "+", from 1 to 65535.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  // Removes a single sign, so "+80" is 80 while "++80" fails at the second one.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked at each digit, so value never exceeds 655359 and cannot wrap however long the text
    // is. "70000" passes 7000 and is refused at the last digit.
    if (value > 65535) return std::nullopt;
  }
  // Refuses "0" and "000"; leading zeros are otherwise fine, so "0080" is 80.
  if (value == 0) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

// The target holds a shared pointer, which keeps the list being edited alive as long as this page.
ListItemEditorPage::ListItemEditorPage(ListEditorTarget target, ListEntryKind kind, std::vector<std::string> volume_names)
    : target_(std::move(target)), volume_names_(std::move(volume_names)), kind_(kind) {}

std::string ListItemEditorPage::title() const { return line(TextId::AddItemLabels, static_cast<std::size_t>(kind_)); }

// Lists the fields in the order shown. Positions passed in from outside are turned into ids
// through this list.
std::vector<std::uint8_t> ListItemEditorPage::field_ids() const {
  switch (kind_) {
    case ListEntryKind::Port: return {kContainerPort, kProtocol, kHostPort, kListensOn};
    case ListEntryKind::Folder: return {kHostFolder, kContainerPath, kAccess};
    case ListEntryKind::Volume: return {kVolume, kContainerPath, kAccess};
    case ListEntryKind::Variable:
    case ListEntryKind::BuildArgument: return {kName, kValue};
    case ListEntryKind::Capability: return {kCapability, kChange};
  }
  return {};
}

// Two text fields serve all kinds, since no form has more than two text inputs. Null means that
// the field is a drop-down, and form_fields and field_choices rely on that to tell them apart.
const base::TextField* ListItemEditorPage::text_of(std::uint8_t id) const {
  switch (id) {
    case kContainerPort:
    case kHostFolder:
    case kName: return &first_;
    case kHostPort:
    case kValue: return &second_;
    // A folder form keeps the host folder in first_, so its path is in second_. A volume form
    // picks the volume from a drop-down and has the path in first_. parse reads the fields by the
    // same rule and must change together with this.
    case kContainerPath: return kind_ == ListEntryKind::Volume ? &first_ : &second_;
    default: return nullptr;
  }
}

base::TextField* ListItemEditorPage::text_field_mut(std::size_t field) {
  const std::vector<std::uint8_t> ids = field_ids();
  if (field >= ids.size()) return nullptr;
  // The cast is valid because text_of returns members of this object, which is not const here.
  return const_cast<base::TextField*>(text_of(ids[field]));
}

std::string ListItemEditorPage::value_of(std::uint8_t id) const {
  switch (id) {
    case kProtocol: return line(TextId::ProtocolLabels, protocol_);
    case kListensOn: return line(TextId::ListenScopeLabels, public_ ? 1 : 0);
    case kVolume:
      return volume_index_ < volume_names_.size() ? volume_names_[volume_index_]
                                                  : base::text_string(TextId::None);
    case kAccess: return line(TextId::MountAccessLabels, writable_ ? 1 : 0);
    case kCapability:
      // The index needs no test here, as handle_action stores only positions inside
      // kCapabilityNames.
      return capability_ ? std::string(kCapabilityNames[*capability_])
                         : base::text_string(TextId::None);
    case kChange: return line(TextId::CapabilityActionLabels, take_away_ ? 1 : 0);
    default: return {};
  }
}

std::vector<FormField> ListItemEditorPage::form_fields() const {
  // Indexed by field id. The places holding None belong to drop-downs, for which no hint is read.
  static constexpr std::array<TextId, 12> kHints{
      TextId::ContainerPortHint, TextId::None,           TextId::HostPortHint,      TextId::None,
      TextId::HostFolderHint,    TextId::None,           TextId::ContainerPathHint, TextId::None,
      TextId::VariableNameHint,  TextId::VariableValueHint, TextId::None,           TextId::None};
  std::vector<FormField> fields;
  for (const std::uint8_t id : field_ids()) {
    FormField field;
    field.label = line(TextId::ItemFieldLabels, id);
    if (const base::TextField* input = text_of(id)) {
      field.kind = FormField::Kind::TextInput;
      // Points at the page's own text field, so the form must not outlive the page.
      field.input = input;
      field.hint = base::text_string(kHints[id]);
    } else {
      field.kind = FormField::Kind::Dropdown;
      field.value = value_of(id);
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

// The position of a label is the value sent back, so the order carries meaning: the second choice
// is the one that sets public_, writable_ or take_away_.
std::vector<std::string> ListItemEditorPage::choices_of(std::uint8_t id) const {
  switch (id) {
    case kProtocol: return {line(TextId::ProtocolLabels, 0), line(TextId::ProtocolLabels, 1)};
    case kListensOn: return {line(TextId::ListenScopeLabels, 0), line(TextId::ListenScopeLabels, 1)};
    case kAccess: return {line(TextId::MountAccessLabels, 0), line(TextId::MountAccessLabels, 1)};
    case kChange: return {line(TextId::CapabilityActionLabels, 0), line(TextId::CapabilityActionLabels, 1)};
    case kVolume: return volume_names_;
    case kCapability: return {kCapabilityNames.begin(), kCapabilityNames.end()};
    default: return {};
  }
}

std::optional<std::vector<FieldChoice>> ListItemEditorPage::field_choices(std::size_t field) const {
  const std::vector<std::uint8_t> ids = field_ids();
  // No value means a text field or a position past the end; an empty list means a drop-down with
  // nothing to choose, such as volumes when there are none.
  if (field >= ids.size() || text_of(ids[field]) != nullptr) return std::nullopt;
  std::vector<FieldChoice> out;
  const std::vector<std::string> labels = choices_of(ids[field]);
  for (std::size_t k = 0; k < labels.size(); ++k) out.push_back({labels[k], editor_action(act::kChoose, ids[field], k), 0});
  return out;
}

// Gives either a finished entry or the text of the first thing wrong. It changes nothing, so
// banner can call it at any time.
std::variant<ListItemEditorPage::Entry, TextId> ListItemEditorPage::parse() const {
  switch (kind_) {
    case ListEntryKind::Port: {
      const std::optional<std::uint16_t> container_port = parse_port(trimmed_field_text(first_));
      if (!container_port) return TextId::ContainerPortInvalid;
      const std::string host = trimmed_field_text(second_);
      std::optional<std::uint16_t> host_port;
      // An empty host port is allowed and stays unset in the request; one that is filled in must
      // be a valid port.
      if (!host.empty()) {
        host_port = parse_port(host);
        if (!host_port) return TextId::ContainerPortInvalid;
      }
      return Entry{machine::PortRequest{host_port, *container_port, protocol_, public_}};
    }
    case ListEntryKind::Folder: {
      const std::string folder = trimmed_field_text(first_);
      if (folder.empty()) return TextId::HostFolderMissing;
      std::string path = trimmed_field_text(second_);
      if (!valid_container_path(path)) return TextId::ContainerPathInvalid;
      return Entry{machine::FolderRequest{folder, std::move(path), writable_}};
    }
    case ListEntryKind::Volume: {
      // The range test also covers an empty volume list, where index 0 is already past the end.
      if (volume_index_ >= volume_names_.size() || !valid_object_name(volume_names_[volume_index_])) {
        return TextId::NoVolumesYet;
      }
      std::string path = trimmed_field_text(first_);
      if (!valid_container_path(path)) return TextId::ContainerPathInvalid;
      return Entry{machine::VolumeRequest{volume_names_[volume_index_], std::move(path), writable_}};
    }
    case ListEntryKind::Variable:
    case ListEntryKind::BuildArgument: {
      // The name is trimmed but the value is not, because spaces in a value may matter: name " A "
      // with value " b" gives "A= b".
      std::string text = trimmed_field_text(first_) + "=" + base::text_field_text(second_);
      if (!valid_environment_assignment(text)) return TextId::VariableNameInvalid;
      return Entry{std::move(text)};
    }
    case ListEntryKind::Capability:
      if (!capability_) return TextId::PickCapability;
      return Entry{Capability{std::string(kCapabilityNames[*capability_]), take_away_}};
  }
  return TextId::PickCapability;
}

std::optional<Banner> ListItemEditorPage::banner() const {
  const std::variant<Entry, TextId> parsed = parse();
  const TextId* refusal = std::get_if<TextId>(&parsed);
  if (refusal == nullptr) return std::nullopt;
  const bool typed = !trimmed_field_text(first_).empty() || !trimmed_field_text(second_).empty();
  // A fresh form stays quiet until something is typed or Add was tried. Missing volumes are
  // reported at once, since typing cannot cure that. Changing a drop-down does not count as
  // typing.
  if (*refusal != TextId::NoVolumesYet && !attempted_ && !typed) return std::nullopt;
  return Banner{base::text_string(*refusal), Banner::kWarning};
}

std::vector<FooterButton> ListItemEditorPage::buttons() const {
  std::vector<FooterButton> out{
      {editor_action(act::kAdd), base::text_string(TextId::Add), FooterButton::kPrimary}};
  if (kind_ == ListEntryKind::Folder) {
    out.push_back({editor_action(act::kChooseFolder), base::text_string(TextId::ChooseFolder),
                   FooterButton::kPlain});
  }
  return out;
}

// Appends the entry to whichever list the target holds. Ports, folders, volumes and variables are
// added without looking for duplicates.
void ListItemEditorPage::add(Entry entry) {
  std::visit(base::Overloaded{
                 [&](const std::shared_ptr<machine::NewContainerRequest>& request) {
                   std::visit(base::Overloaded{
                                  [&](machine::PortRequest& port) { request->ports.push_back(port); },
                                  [&](machine::FolderRequest& folder) { request->folders.push_back(std::move(folder)); },
                                  [&](machine::VolumeRequest& volume) { request->volumes.push_back(std::move(volume)); },
                                  [&](std::string& variable) { request->variables.push_back(std::move(variable)); },
                                  [&](Capability& capability) {
                                    // Removed from both lists first, so a capability ends up once
                                    // and in one list: taking away a name that was in cap_add
                                    // leaves it in cap_drop only. This must precede the push,
                                    // which moves the name out.
                                    std::erase(request->cap_add, capability.name);
                                    std::erase(request->cap_drop, capability.name);
                                    (capability.take_away ? request->cap_drop : request->cap_add)
                                        .push_back(std::move(capability.name));
                                  },
                              },
                              entry);
                 },
                 [&](const std::shared_ptr<std::vector<std::string>>& arguments) {
                   // A list of build arguments takes text entries; any other kind of entry is
                   // dropped.
                   if (auto* argument = std::get_if<std::string>(&entry)) arguments->push_back(std::move(*argument));
                 },
             },
             target_);
}

AppAction ListItemEditorPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  // Other forms share the family tag, so the flag is needed to tell this editor's actions from
  // theirs.
  if (action.tag != kContainersFamily || action.flag != kListEditorForm) return {};
  switch (action.code) {
    case act::kChoose: {
      const std::vector<std::uint8_t> ids = field_ids();
      // Ignores a choice for a field that this kind does not show, such as a volume sent to a port
      // form.
      if (std::find(ids.begin(), ids.end(), action.arg) == ids.end()) return {};
      const bool second = action.value == 1;
      switch (action.arg) {
        case kProtocol: protocol_ = second ? 1 : 0; break;
        case kListensOn: public_ = second; break;
        case kAccess: writable_ = second; break;
        case kChange: take_away_ = second; break;
        // Stored without a range test; value_of and parse compare it with the list when they read
        // it.
        case kVolume: volume_index_ = static_cast<std::size_t>(action.value); break;
        case kCapability:
          // A position past the end clears the choice, which keeps the later indexing of
          // kCapabilityNames in range.
          capability_ = action.value < kCapabilityNames.size() ? std::optional<std::size_t>(action.value) : std::nullopt;
          break;
        default: break;
      }
      return {};
    }
    case act::kAdd: {
      std::variant<Entry, TextId> parsed = parse();
      if (auto* entry = std::get_if<Entry>(&parsed)) {
        add(std::move(*entry));
        return AppAction::ClosePage{};
      }
      // From now on banner shows the refusal even if nothing has been typed.
      attempted_ = true;
      return {};
    }
    case act::kChooseFolder:
      if (kind_ != ListEntryKind::Folder) return {};
      // Renewing the holder gives this request its own id, which take_picked_folder later compares
      // with the answer's.
      return AppAction::Request{PageRequest::PickFolder{pick_.renew().first}};
    default: return {};
  }
}

// Needs an event that is present, as it is read without a test. On false the event is left in
// place for others to handle; on true it has been used up.
bool take_picked_folder(RequestHolder& pick, std::optional<PageEvent>& event, base::TextField& field) {
  auto* outcome = std::get_if<PickerOutcome>(&*event);
  if (outcome == nullptr || !pick.take(outcome->request)) return false;
  // An outcome without a folder leaves the field as it was, but the event still counts as handled.
  if (auto* folder = std::get_if<PickerOutcome::Folder>(&outcome->value)) base::text_field_set_text(field, folder->path);
  // Must come last, because outcome and folder point into the event.
  event.reset();
  return true;
}

// The path goes into first_, which is the host folder field in a folder form, the one kind for
// which handle_action sends the request.
AppAction ListItemEditorPage::on_task_result(std::optional<PageEvent>& event) {
  (void)take_picked_folder(pick_, event, first_);
  return {};
}

}  // namespace vexa::app
