// The New Volume and New Network forms: a name (and for a network its way out and IPv6),
// checked before Create hands them to the Containers page through the shared slot.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/containers/container_form_result.h"
#include "app/model/page.h"
#include "base/text_field.h"

namespace vexa::app {

class NewVolumePage final : public Page {
 public:
  explicit NewVolumePage(ContainerFormSlot slot) : slot_(std::move(slot)) {}

  std::string title() const override;
  std::optional<std::string> description() const override;
  std::vector<FormField> form_fields() const override;
  base::TextField* text_field_mut(std::size_t) override { return &name_; }
  std::optional<Banner> banner() const override;
  std::vector<FooterButton> buttons() const override;
  bool has_footer() const override { return true; }
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

 private:
  ContainerFormSlot slot_;
  base::TextField name_;
  bool attempted_ = false;
};

class NewNetworkPage final : public Page {
 public:
  explicit NewNetworkPage(ContainerFormSlot slot) : slot_(std::move(slot)) {}

  std::string title() const override;
  std::optional<std::string> description() const override;
  std::vector<FormField> form_fields() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  base::TextField* text_field_mut(std::size_t field) override { return field == 0 ? &name_ : nullptr; }
  std::optional<Banner> banner() const override;
  std::vector<FooterButton> buttons() const override;
  bool has_footer() const override { return true; }
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

 private:
  ContainerFormSlot slot_;
  base::TextField name_;
  bool internal_ = false;
  bool enable_ipv6_ = false;
  bool attempted_ = false;
};

}  // namespace vexa::app
