/*
 * Lets the user fill in an image build and leaves the finished job in a slot shared with whoever
 * opened the form. Fields and menus are described afresh from the members on each call, and their
 * actions come back through handle_action, which changes those members. Build arguments sit behind
 * a pointer that is also handed to the entry editor. A failed check keeps the form open; a passed
 * one fills the slot and closes the page.
 */
#include "app/containers/build_image_form.h"

#include <utility>

#include "app/containers/container_form_checks.h"
#include "app/containers/containers_page.h"
#include "app/containers/list_item_editor.h"
#include "app/model/app_action.h"
#include "app/model/page_event.h"
#include "base/text.h"

namespace vexa::app {

namespace {

using base::TextId;
namespace act = build_image_action;

// Positions of the fields in form_fields, also used by the menus and text_field_mut. Moving a
// field means changing these, the order there and the label lines together.
constexpr std::size_t kFolder = 0;
constexpr std::size_t kDockerfile = 1;
constexpr std::size_t kImageName = 2;
constexpr std::size_t kArguments = 3;
constexpr std::size_t kCache = 4;
constexpr std::size_t kBaseImages = 5;

// Stamps each action with the family and form marks that handle_action checks before it acts.
PageAction form_action(std::uint8_t code, std::uint8_t arg = 0, std::uint64_t value = 0) {
  return PageAction{kContainersFamily, code, arg, kBuildImageForm, value};
}

std::string line(TextId id, std::size_t index) { return std::string(base::text_line(id, index)); }
std::string ui_text(TextId id) { return base::text_string(id); }

}  // namespace

// Earlier values refill the form; without them it starts with its defaults. A job without a
// Dockerfile gives an empty text field, which handle_action turns back into no value.
BuildImagePage::BuildImagePage(ContainerFormSlot slot, const std::optional<machine::jobs::BuildImage>& values)
    : slot_(std::move(slot)) {
  if (!values) return;
  base::text_field_set_text(folder_, values->folder.string());
  base::text_field_set_text(dockerfile_, values->dockerfile.value_or(""));
  base::text_field_set_text(image_name_, values->name);
  *build_args_ = values->build_args;
  no_cache_ = values->no_cache;
  pull_ = values->pull;
}

std::string BuildImagePage::title() const { return ui_text(TextId::BuildImageTitle); }

std::optional<std::string> BuildImagePage::description() const { return ui_text(TextId::BuildImageBody); }

// The order of the calls below decides each field's index and label.
std::vector<FormField> BuildImagePage::form_fields() const {
  std::vector<FormField> fields;
  const auto input = [&](const base::TextField& text, TextId hint) {
    FormField field;
    field.kind = FormField::Kind::TextInput;
    // Points at the page's own text, so the field must not outlive the page.
    field.input = &text;
    field.hint = ui_text(hint);
    field.label = line(TextId::BuildImageRowLabels, fields.size());
    fields.push_back(std::move(field));
  };
  const auto picker = [&](std::string value) {
    FormField field;
    field.kind = FormField::Kind::Dropdown;
    field.value = std::move(value);
    field.label = line(TextId::BuildImageRowLabels, fields.size());
    fields.push_back(std::move(field));
  };
  input(folder_, TextId::HostFolderHint);
  input(dockerfile_, TextId::DockerfileHint);
  input(image_name_, TextId::ImageNameHint);
  picker(build_args_->empty() ? ui_text(TextId::None)
                              : base::text_format(TextId::BuildArgumentCount, {{"count", std::to_string(build_args_->size())}}));
  picker(line(TextId::BuildCacheLabels, no_cache_ ? 1 : 0));
  picker(line(TextId::BaseImageLabels, pull_ ? 1 : 0));
  return fields;
}

// Gives the menu of a dropdown field; text fields have none and return nullopt, which differs from
// an empty menu.
std::optional<std::vector<FieldChoice>> BuildImagePage::field_choices(std::size_t field) const {
  std::vector<FieldChoice> out;
  switch (field) {
    case kArguments:
      out.push_back({ui_text(TextId::Add), form_action(act::kAdd), 0});
      // The removal entry carries the argument's position at the time the menu is built.
      for (std::size_t i = 0; i < build_args_->size(); ++i) {
        out.push_back({base::text_format(TextId::RemoveEntry, {{"entry", (*build_args_)[i]}}),
                       form_action(act::kRemove, 0, i), 0});
      }
      return out;
    case kCache:
    case kBaseImages:
      // The field travels in arg and the picked line in value: the second cache entry sends arg 4
      // and value 1, which sets no_cache_.
      for (std::size_t k = 0; k < 2; ++k) {
        out.push_back({line(field == kCache ? TextId::BuildCacheLabels : TextId::BaseImageLabels, k),
                       form_action(act::kChoose, static_cast<std::uint8_t>(field), k), 0});
      }
      return out;
    default: return std::nullopt;
  }
}

base::TextField* BuildImagePage::text_field_mut(std::size_t field) {
  if (field == kFolder) return &folder_;
  if (field == kDockerfile) return &dockerfile_;
  if (field == kImageName) return &image_name_;
  return nullptr;
}

// Returns the first reason the form cannot be built, the folder before the name. It checks that a
// folder was entered, not that it exists.
std::optional<TextId> BuildImagePage::refusal() const {
  if (trimmed_field_text(folder_).empty()) return TextId::HostFolderMissing;
  if (!valid_image_reference(trimmed_field_text(image_name_))) return TextId::ImageNameInvalid;
  return std::nullopt;
}

std::optional<Banner> BuildImagePage::banner() const {
  const std::optional<TextId> reason = refusal();
  if (!reason) return std::nullopt;
  // An untouched form stays quiet until Build is tried. Once either required field has text the
  // reason shows, so a name without a folder reports the missing folder.
  if (!attempted_ && trimmed_field_text(folder_).empty() && trimmed_field_text(image_name_).empty()) return std::nullopt;
  return Banner{ui_text(*reason), Banner::kWarning};
}

std::vector<FooterButton> BuildImagePage::buttons() const {
  return {{form_action(act::kBuild), ui_text(TextId::Build), FooterButton::kPrimary},
          {form_action(act::kChooseFolder), ui_text(TextId::ChooseFolder), FooterButton::kPlain}};
}

AppAction BuildImagePage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kContainersFamily || action.flag != kBuildImageForm) return {};
  switch (action.code) {
    case act::kChoose:
      if (action.arg == kCache) no_cache_ = action.value == 1;
      if (action.arg == kBaseImages) pull_ = action.value == 1;
      return {};
    case act::kAdd:
      // The editor gets the pointer to the list and not a copy of its entries, so both pages work
      // on the same arguments.
      return AppAction::PushPage{
          std::make_unique<ListItemEditorPage>(build_args_, ListEntryKind::BuildArgument, std::vector<std::string>{})};
    case act::kRemove:
      // The index comes from a menu built earlier, so it is checked against the list as it is now;
      // one past the end removes nothing.
      if (action.value < build_args_->size()) build_args_->erase(build_args_->begin() + static_cast<std::ptrdiff_t>(action.value));
      return {};
    // Each request takes a renewed number from pick_, which on_task_result later uses to handle
    // the answer.
    case act::kChooseFolder: return AppAction::Request{PageRequest::PickFolder{pick_.renew().first}};
    case act::kBuild: {
      if (refusal()) {
        // From here on the banner shows the reason even if both required fields are empty.
        attempted_ = true;
        return {};
      }
      machine::jobs::BuildImage job;
      job.folder = trimmed_field_text(folder_);
      job.name = trimmed_field_text(image_name_);
      job.build_args = *build_args_;
      // The Dockerfile is set only when its trimmed text is not empty, so blanks count as not
      // given.
      if (std::string dockerfile = trimmed_field_text(dockerfile_); !dockerfile.empty()) job.dockerfile = std::move(dockerfile);
      job.no_cache = no_cache_;
      job.pull = pull_;
      *slot_ = form_results::BuildImage{std::move(job)};
      // The slot is filled before this is returned, so the result is in place when the page
      // closes.
      return AppAction::ClosePage{};
    }
    default: return {};
  }
}

// A picked folder goes into the folder field; the event is passed by reference so that it can be
// taken, and no further action follows.
AppAction BuildImagePage::on_task_result(std::optional<PageEvent>& event) {
  (void)take_picked_folder(pick_, event, folder_);
  return {};
}

}  // namespace vexa::app
