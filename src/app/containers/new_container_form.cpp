/*
 * Backs a form with one shared request: each row's value is read from it, and each pick is written
 * back to it. A field's number is at once its place in the form, its label's line and the key of
 * the switches that show, offer and apply its choices. A choice travels as a small number inside a
 * page action, so the code that offers choices and the code that applies them must number them
 * alike. Name, user and working folder stay in their text fields until Create, which checks them,
 * puts them into a copy of the request, fills the slot and closes the page.
 */
#include "app/containers/new_container_form.h"

#include <algorithm>
#include <array>
#include <utility>

#include "app/containers/container_details_page.h"
#include "app/containers/container_form_checks.h"
#include "app/containers/containers_page.h"
#include "app/containers/list_item_editor.h"
#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {

namespace {

using base::TextId;
namespace act = new_container_action;

// Field ids: the lines of the row label text.
constexpr std::size_t kImage = 0;
constexpr std::size_t kName = 1;
constexpr std::size_t kRuns = 2;
constexpr std::size_t kShell = 3;
constexpr std::size_t kRestart = 4;
constexpr std::size_t kMemoryLimit = 5;
constexpr std::size_t kProcessorLimit = 6;
constexpr std::size_t kPorts = 7;
constexpr std::size_t kFolders = 8;
constexpr std::size_t kVolumes = 9;
constexpr std::size_t kNetwork = 10;
constexpr std::size_t kCapabilities = 11;
constexpr std::size_t kUser = 12;
constexpr std::size_t kWorkingFolder = 13;
constexpr std::size_t kVariables = 14;
// One more than the last field id: form_fields builds rows up to it and field_choices refuses ids
// from it on, so a new field must raise it.
constexpr std::size_t kFieldCount = 15;

// List ids, which are the editor's entry kinds.
constexpr std::uint8_t kPortList = 0;
constexpr std::uint8_t kFolderList = 1;
constexpr std::uint8_t kVolumeList = 2;
constexpr std::uint8_t kVariableList = 3;
// The highest list id. handle_action refuses anything above it before turning the number into a
// ListEntryKind, so a list added after this one must move that bound.
constexpr std::uint8_t kCapabilityList = 4;

// In MiB; choose shifts a step left by 20 to store bytes. A step is sent as its index plus one,
// because 0 stands for no limit.
constexpr std::array<std::uint32_t, 6> kMemoryMib{512, 1024, 2048, 4096, 8192, 16384};
constexpr std::array<double, 6> kProcessorSteps{0.5, 1, 2, 4, 8, 16};
constexpr std::string_view kArrow = " \u2192 ";
constexpr std::string_view kDot = " \u00b7 ";

// Stamps the family and the form's flag that handle_action checks; an action built without them
// would be ignored there.
PageAction form_action(std::uint8_t code, std::uint8_t arg = 0, std::uint64_t value = 0) {
  return PageAction{kContainersFamily, code, arg, kNewContainerForm, value};
}

std::string line(TextId id, std::size_t index) { return std::string(base::text_line(id, index)); }
std::string ui_text(TextId id) { return base::text_string(id); }

// Turns a field left blank into an unset optional, so the request carries no name, user or folder
// instead of an empty one.
std::optional<std::string> present(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::string count_text(std::size_t count, TextId text) {
  if (count == 0) return ui_text(TextId::None);
  return base::text_format(text, {{"count", std::to_string(count)}});
}

// Whole GiB are written as GB, anything else as MB: 512 gives "512 MB", 2048 gives "2 GB".
std::string mib_label(std::uint32_t mib) {
  return mib % 1024 != 0 ? std::to_string(mib) + " MB" : std::to_string(mib / 1024) + " GB";
}

// The list a field shows, when it is one.
std::optional<std::uint8_t> list_of(std::size_t field) {
  switch (field) {
    case kPorts: return kPortList;
    case kFolders: return kFolderList;
    case kVolumes: return kVolumeList;
    case kVariables: return kVariableList;
    case kCapabilities: return kCapabilityList;
    default: return std::nullopt;
  }
}

std::string access_text(bool writable) { return line(TextId::MountAccessLabels, writable ? 1 : 0); }

}  // namespace

// Copies what it needs from the snapshot and keeps no pointer to it, so the lists stay as they
// were when the form opened. A null snapshot is accepted: the form then offers the presets and no
// volumes or networks.
NewContainerPage::NewContainerPage(const machine::MachineSnapshot* snapshot, std::uint32_t host_processors,
                                   ContainerFormSlot slot)
    : slot_(std::move(slot)), host_processors_(host_processors) {
  if (snapshot != nullptr) {
    for (const machine::ImageRow& image : snapshot->images) {
      // An image without a name has no reference the request could hold, so it is not offered.
      if (image.name) images_.push_back({std::string(machine::image_preset_name(*image.name)), *image.name});
    }
    for (const machine::VolumeRow& volume : snapshot->volumes) volume_names_.push_back(volume.name);
    for (const machine::NetworkRow& network : snapshot->networks) network_names_.push_back(network.name);
  }
  // Taken before presets are appended, so that each preset is compared with the machine's images
  // alone. With 2 named images the search covers entries 0 and 1 however many presets have been
  // added. The iterators are taken anew on each pass because push_back can move the vector's
  // storage.
  const std::size_t on_machine = images_.size();
  for (const machine::ImagePreset& preset : machine::image_presets()) {
    const bool listed = std::any_of(images_.begin(), images_.begin() + static_cast<std::ptrdiff_t>(on_machine),
                                    [&](const ImageChoice& image) { return image.reference == preset.reference; });
    if (!listed) images_.push_back({std::string(preset.display_name), std::string(preset.reference)});
  }
  // The request starts with the first choice offered: the machine's first named image, or the
  // first preset when there is none.
  if (!images_.empty()) request_->image = images_.front().reference;
  request_->keep_running = true;
}

std::string NewContainerPage::title() const { return ui_text(TextId::NewContainerTitle); }

// The steps the host can fill, in rising order: 6 processors give 0.5, 1, 2 and 4. A host count of
// 0 is treated as 1, so 0.5 and 1 remain. field_choices and choose both call this, which keeps
// their indexes in step.
std::vector<double> NewContainerPage::processor_values() const {
  std::vector<double> values;
  const double top = std::max<std::uint32_t>(host_processors_, 1);
  for (const double step : kProcessorSteps) {
    if (step <= top) values.push_back(step);
  }
  return values;
}

// One text per entry, in the order the request holds them. The position matters: field_choices
// sends it as the entry to remove, so sorting or skipping here would make remove erase the wrong
// one.
std::vector<std::string> NewContainerPage::entries_of(std::uint8_t list) const {
  const machine::NewContainerRequest& r = *request_;
  std::vector<std::string> out;
  switch (list) {
    case kPortList:
      for (const machine::PortRequest& port : r.ports) {
        std::string text = port.host_port ? std::to_string(*port.host_port) : ui_text(TextId::AnyFreePort);
        text += kArrow;
        text += std::to_string(port.container_port);
        text += "/";
        text += line(TextId::ProtocolLabels, port.protocol == 1 ? 1 : 0);
        text += kDot;
        text += line(TextId::ListenScopeLabels, port.public_port ? 1 : 0);
        out.push_back(std::move(text));
      }
      break;
    case kFolderList:
      for (const machine::FolderRequest& folder : r.folders) {
        std::string text = folder.host_folder.string();
        text += kArrow;
        text += folder.container_path;
        text += kDot;
        text += access_text(folder.writable);
        out.push_back(std::move(text));
      }
      break;
    case kVolumeList:
      for (const machine::VolumeRequest& volume : r.volumes) {
        std::string text = volume.name;
        text += kArrow;
        text += volume.container_path;
        text += kDot;
        text += access_text(volume.writable);
        out.push_back(std::move(text));
      }
      break;
    case kVariableList: out = r.variables; break;
    case kCapabilityList:
      // Added capabilities come before dropped ones; remove splits its index on that order.
      for (const std::string& name : r.cap_add) {
        out.push_back(name + std::string(kDot) + line(TextId::CapabilityActionLabels, 0));
      }
      for (const std::string& name : r.cap_drop) {
        out.push_back(name + std::string(kDot) + line(TextId::CapabilityActionLabels, 1));
      }
      break;
    default: break;
  }
  return out;
}

// The text of a picker or list row. The three typed fields fall to the empty default, since
// form_fields hands out their text fields instead.
std::string NewContainerPage::value_of(std::size_t field) const {
  const machine::NewContainerRequest& r = *request_;
  switch (field) {
    case kImage: return std::string(machine::image_preset_name(r.image));
    case kRuns: return line(TextId::ContainerRunsLabels, r.keep_running ? 0 : 1);
    case kShell:
      // Until a shell is picked the row shows the image's preset shell, so it can change with the
      // image while the request's own shell stays unset.
      return std::string(container_shell_name(r.shell ? std::string_view(*r.shell) : machine::image_preset_shell(r.image)));
    case kRestart: return line(TextId::RestartPolicyLabels, r.restart ? 1 : 0);
    case kMemoryLimit: return r.memory_limit ? memory_limit_text(*r.memory_limit) : ui_text(TextId::NoLimit);
    case kProcessorLimit: return r.processor_limit ? processor_limit_text(*r.processor_limit) : ui_text(TextId::NoLimit);
    case kPorts: return count_text(r.ports.size(), TextId::PortCount);
    case kFolders: return count_text(r.folders.size(), TextId::FolderCount);
    case kVolumes: return count_text(r.volumes.size(), TextId::AttachedVolumeCount);
    case kNetwork: return r.network ? *r.network : ui_text(TextId::MachineOwnNetwork);
    case kCapabilities: return count_text(r.cap_add.size() + r.cap_drop.size(), TextId::CapabilityCount);
    case kVariables: return count_text(r.variables.size(), TextId::VariableCount);
    default: return {};
  }
}

// Rows are pushed in id order, so a row's index is its field id; field_choices and text_field_mut
// are given that index back. A section heading is set on the first row of its group only.
std::vector<FormField> NewContainerPage::form_fields() const {
  std::vector<FormField> fields;
  fields.reserve(kFieldCount);
  for (std::size_t id = 0; id < kFieldCount; ++id) {
    FormField field;
    field.label = line(TextId::NewContainerRowLabels, id);
    if (id == kImage) field.section = line(TextId::NewContainerTabLabels, 0);
    if (id == kMemoryLimit) field.section = line(TextId::NewContainerTabLabels, 1);
    if (id == kPorts) field.section = line(TextId::NewContainerTabLabels, 2);
    if (id == kUser) field.section = line(TextId::NewContainerTabLabels, 3);
    // The row points at the page's own text field, so it must not be used after the page is gone.
    const base::TextField* input = id == kName ? &name_ : id == kUser ? &user_ : id == kWorkingFolder ? &working_folder_ : nullptr;
    if (input != nullptr) {
      field.kind = FormField::Kind::TextInput;
      field.input = input;
      field.hint = ui_text(id == kName ? TextId::ContainerNameHint
                                       : id == kUser ? TextId::ContainerUserHint : TextId::ContainerFolderHint);
    } else {
      field.kind = id == kMemoryLimit || id == kProcessorLimit ? FormField::Kind::Stepper : FormField::Kind::Dropdown;
      field.value = value_of(id);
    }
    fields.push_back(std::move(field));
  }
  return fields;
}

std::size_t NewContainerPage::first_focused_field() const { return kName; }

// Gives nothing for typed fields and unknown ids; the range check also comes before the id is
// narrowed to eight bits. The value put in each choice is the k that choose decodes, or the entry
// index for remove.
std::optional<std::vector<FieldChoice>> NewContainerPage::field_choices(std::size_t field) const {
  if (field >= kFieldCount || field == kName || field == kUser || field == kWorkingFolder) return std::nullopt;
  const auto id = static_cast<std::uint8_t>(field);
  std::vector<FieldChoice> out;
  const auto choose = [&](std::string label, std::size_t k) {
    out.push_back({std::move(label), form_action(act::kChoose, id, k), 0});
  };
  // Numbers a choice by its position, which holds only while every choice of that field is added
  // this way, starting from an empty list.
  const auto add = [&](std::string label) { choose(std::move(label), out.size()); };
  if (const std::optional<std::uint8_t> list = list_of(field)) {
    // List actions carry the list id, not the field id. Add takes the first place, so entry i
    // stands at position i + 1 but still sends i.
    out.push_back({ui_text(TextId::Add), form_action(act::kAdd, *list), 0});
    const std::vector<std::string> entries = entries_of(*list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out.push_back({base::text_format(TextId::RemoveEntry, {{"entry", entries[i]}}), form_action(act::kRemove, *list, i), 0});
    }
    return out;
  }
  switch (field) {
    case kImage:
      for (const ImageChoice& image : images_) add(image.display_name);
      break;
    case kRuns:
      for (std::size_t i = 0; i < 2; ++i) add(line(TextId::ContainerRunsLabels, i));
      break;
    case kShell:
      for (const auto& [name, path] : kContainerShells) add(std::string(name));
      break;
    case kRestart:
      for (std::size_t i = 0; i < 2; ++i) add(line(TextId::RestartPolicyLabels, i));
      break;
    // Stepped in place: no limit is the far end, after the largest limit, so that neither end
    // jumps across.
    case kMemoryLimit:
      // 2048 is at index 2 and sends 3; choose takes 3 - 1 and finds it again. No limit sends 0
      // although it is shown last.
      for (std::size_t i = 0; i < kMemoryMib.size(); ++i) choose(mib_label(kMemoryMib[i]), i + 1);
      choose(ui_text(TextId::NoLimit), 0);
      break;
    case kProcessorLimit: {
      const std::vector<double> values = processor_values();
      for (std::size_t i = 0; i < values.size(); ++i) choose(processor_limit_text(values[i]), i + 1);
      choose(ui_text(TextId::NoLimit), 0);
      break;
    }
    case kNetwork:
      // The machine's own network is choice 0, so the name at index i is sent as i + 1.
      add(ui_text(TextId::MachineOwnNetwork));
      for (const std::string& name : network_names_) add(name);
      break;
    default: break;
  }
  return out;
}

base::TextField* NewContainerPage::text_field_mut(std::size_t field) {
  if (field == kName) return &name_;
  if (field == kUser) return &user_;
  if (field == kWorkingFolder) return &working_folder_;
  return nullptr;
}

// Why Create must not go ahead, or nothing. Blank fields pass, since both are optional. A working
// folder has to be absolute and not the root: "/srv/app" passes, "srv/app" and "/" do not. The
// name is checked first, so its reason is the one shown when both are wrong.
std::optional<TextId> NewContainerPage::refusal() const {
  const std::string name = trimmed_field_text(name_);
  if (!name.empty() && !valid_object_name(name)) return TextId::ContainerNameInvalid;
  const std::string folder = trimmed_field_text(working_folder_);
  if (!folder.empty() && (folder[0] != '/' || folder == "/")) return TextId::ContainerPathInvalid;
  return std::nullopt;
}

std::optional<Banner> NewContainerPage::banner() const {
  const std::optional<TextId> reason = refusal();
  if (!reason) return std::nullopt;
  return Banner{ui_text(*reason), Banner::kWarning};
}

// Create is offered even while the banner shows a reason; pressing it then does nothing.
std::vector<FooterButton> NewContainerPage::buttons() const {
  return {{form_action(act::kCreate), ui_text(TextId::Create), FooterButton::kPrimary}};
}

// Applies the number field_choices gave a choice. One out of range leaves image and shell as they
// were, but clears a limit or the network, because those are reset before the range is tested.
void NewContainerPage::choose(std::uint8_t field, std::uint64_t k) {
  machine::NewContainerRequest& r = *request_;
  switch (field) {
    case kImage:
      if (k < images_.size()) r.image = images_[k].reference;
      break;
    case kRuns: r.keep_running = k == 0; break;
    case kShell:
      // The picker lists the pair's name; the request stores its path.
      if (k < kContainerShells.size()) r.shell = std::string(kContainerShells[k].second);
      break;
    case kRestart: r.restart = k == 1; break;
    case kMemoryLimit:
      r.memory_limit.reset();
      // Widened to 64 bits before the shift: 16384 MiB is 17179869184 bytes, more than 32 bits
      // hold.
      if (k >= 1 && k <= kMemoryMib.size()) r.memory_limit = std::uint64_t{kMemoryMib[k - 1]} << 20;
      break;
    case kProcessorLimit: {
      const std::vector<double> values = processor_values();
      r.processor_limit.reset();
      if (k >= 1 && k <= values.size()) r.processor_limit = values[k - 1];
      break;
    }
    case kNetwork:
      r.network.reset();
      if (k >= 1 && k <= network_names_.size()) r.network = network_names_[k - 1];
      break;
    default: break;
  }
}

// Takes an index into entries_of's list. One past the end is ignored.
void NewContainerPage::remove(std::uint8_t list, std::uint64_t index) {
  machine::NewContainerRequest& r = *request_;
  const auto erase_at = [&](auto& entries, std::uint64_t at) {
    if (at < entries.size()) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
  };
  switch (list) {
    case kPortList: erase_at(r.ports, index); break;
    case kFolderList: erase_at(r.folders, index); break;
    case kVolumeList: erase_at(r.volumes, index); break;
    case kVariableList: erase_at(r.variables, index); break;
    case kCapabilityList:
      if (index < r.cap_add.size()) {
        erase_at(r.cap_add, index);
      } else {
        // Past the added names the index counts on into the dropped ones: with 2 added, index 2 is
        // the first dropped.
        erase_at(r.cap_drop, index - r.cap_add.size());
      }
      break;
    default: break;
  }
}

// Actions of another family or form get an empty answer. The selected row is not used, since the
// action itself names the field or list and the entry.
AppAction NewContainerPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kContainersFamily || action.flag != kNewContainerForm) return {};
  switch (action.code) {
    case act::kChoose: choose(action.arg, action.value); return {};
    case act::kAdd:
      if (action.arg > kCapabilityList) return {};
      // The editor shares this request, so what it adds shows in the rows the next time they are
      // built.
      return AppAction::PushPage{std::make_unique<ListItemEditorPage>(
          request_, static_cast<ListEntryKind>(action.arg), volume_names_)};
    case act::kRemove: remove(action.arg, action.value); return {};
    case act::kCreate: {
      // Checked here too, because the button stays active while the text is refused.
      if (refusal()) return {};
      // Sends a copy, so the page's shared request and the one handed over can change apart. The
      // typed texts go into the copy alone, trimmed just as refusal trimmed them.
      auto request = std::make_shared<machine::NewContainerRequest>(*request_);
      request->name = present(trimmed_field_text(name_));
      request->user = present(trimmed_field_text(user_));
      request->working_dir = present(trimmed_field_text(working_folder_));
      *slot_ = form_results::NewContainer{std::move(request)};
      // The slot must be filled by now: the Containers page looks in it when it resumes.
      return AppAction::ClosePage{};
    }
    default: return {};
  }
}

}  // namespace vexa::app
