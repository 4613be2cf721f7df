#include "app/containers/container_object_forms.h"

#include "app/containers/container_form_checks.h"
#include "app/containers/containers_page.h"
#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {

namespace {

using base::TextId;

constexpr std::uint8_t kChoose = 0;
constexpr std::uint8_t kCreate = 1;

PageAction form_action(std::uint8_t form, std::uint8_t code, std::uint8_t field = 0, std::uint64_t index = 0) {
  return PageAction{kContainersFamily, code, field, form, index};
}

bool is_form_action(const PageAction& action, std::uint8_t form) {
  return action.tag == kContainersFamily && action.flag == form;
}

FormField name_field(const base::TextField& input, TextId label) {
  FormField field;
  field.kind = FormField::Kind::TextInput;
  field.input = &input;
  field.label = base::text_string(label);
  field.hint = base::text_string(TextId::VolumeNameHint);
  return field;
}

// The name's refusal, shown once Create was refused or something is typed.
std::optional<Banner> name_banner(const base::TextField& input, bool attempted, bool (*valid)(std::string_view),
                                  TextId refusal) {
  const std::string name = trimmed_field_text(input);
  if ((!attempted && name.empty()) || valid(name)) return std::nullopt;
  return Banner{base::text_string(refusal), Banner::kWarning};
}

std::vector<FooterButton> create_button(std::uint8_t form) {
  return {{form_action(form, kCreate), base::text_string(TextId::Create), FooterButton::kPrimary}};
}

}  // namespace

std::string NewVolumePage::title() const { return base::text_string(TextId::NewVolumeTitle); }

std::optional<std::string> NewVolumePage::description() const {
  return base::text_string(TextId::NewVolumeBody);
}

std::vector<FormField> NewVolumePage::form_fields() const { return {name_field(name_, TextId::VolumeNameLabel)}; }

std::optional<Banner> NewVolumePage::banner() const {
  return name_banner(name_, attempted_, valid_object_name, TextId::VolumeNameInvalid);
}

std::vector<FooterButton> NewVolumePage::buttons() const { return create_button(kNewVolumeForm); }

AppAction NewVolumePage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (!is_form_action(action, kNewVolumeForm) || action.code != kCreate) return {};
  std::string name = trimmed_field_text(name_);
  if (!valid_object_name(name)) {
    attempted_ = true;
    return {};
  }
  *slot_ = form_results::NewVolume{std::move(name)};
  return AppAction::ClosePage{};
}

std::string NewNetworkPage::title() const { return base::text_string(TextId::NewNetworkTitle); }

std::optional<std::string> NewNetworkPage::description() const {
  return base::text_string(TextId::NewNetworkBody);
}

std::vector<FormField> NewNetworkPage::form_fields() const {
  const auto picker = [](std::size_t label, TextId choices, bool on) {
    FormField field;
    field.kind = FormField::Kind::Dropdown;
    field.label = std::string(base::text_line(TextId::NewNetworkRowLabels, label));
    field.value = std::string(base::text_line(choices, on ? 1 : 0));
    return field;
  };
  FormField name = name_field(name_, TextId::VolumeNameLabel);
  name.label = std::string(base::text_line(TextId::NewNetworkRowLabels, 0));
  return {name, picker(1, TextId::WayOutLabels, internal_), picker(2, TextId::NetworkIpv6Labels, enable_ipv6_)};
}

std::optional<std::vector<FieldChoice>> NewNetworkPage::field_choices(std::size_t field) const {
  if (field != 1 && field != 2) return std::nullopt;
  const TextId choices = field == 1 ? TextId::WayOutLabels : TextId::NetworkIpv6Labels;
  std::vector<FieldChoice> out;
  for (std::uint64_t k = 0; k < 2; ++k) {
    out.push_back({std::string(base::text_line(choices, k)),
                   form_action(kNewNetworkForm, kChoose, static_cast<std::uint8_t>(field), k), 0});
  }
  return out;
}

std::optional<Banner> NewNetworkPage::banner() const {
  return name_banner(name_, attempted_, valid_network_name, TextId::NetworkNameInvalid);
}

std::vector<FooterButton> NewNetworkPage::buttons() const { return create_button(kNewNetworkForm); }

AppAction NewNetworkPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (!is_form_action(action, kNewNetworkForm)) return {};
  if (action.code == kChoose) {
    if (action.arg == 1) internal_ = action.value == 1;
    if (action.arg == 2) enable_ipv6_ = action.value == 1;
    return {};
  }
  if (action.code != kCreate) return {};
  std::string name = trimmed_field_text(name_);
  if (!valid_network_name(name)) {
    attempted_ = true;
    return {};
  }
  *slot_ = form_results::NewNetwork{std::move(name), internal_, enable_ipv6_};
  return AppAction::ClosePage{};
}

}  // namespace vexa::app
