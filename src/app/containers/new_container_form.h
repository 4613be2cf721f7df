// NewContainerPage: the form that describes a container to make: image, name, what it runs,
// shell, restart, limits, ports, folders, volumes, network, capabilities, user, working folder
// and variables. Pickers write into the shared request at once; the list editors it pushes add
// to the same request. Create hands a copy to the Containers page through the form slot.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/containers/container_form_result.h"
#include "app/model/page.h"
#include "base/text.h"
#include "base/text_field.h"
#include "machine/container_job.h"
#include "machine/machine_snapshot.h"

namespace vexa::app {

// The form's actions carry this in PageAction::flag.
inline constexpr std::uint8_t kNewContainerForm = 3;

namespace new_container_action {
inline constexpr std::uint8_t kChoose = 0;  // arg: the field id, value: the choice
inline constexpr std::uint8_t kAdd = 1;     // arg: the list id
inline constexpr std::uint8_t kRemove = 2;  // arg: the list id, value: the entry
inline constexpr std::uint8_t kCreate = 3;
}  // namespace new_container_action

struct ImageChoice {
  std::string display_name;
  std::string reference;
};

class NewContainerPage final : public Page {
 public:
  // The machine's named images first, then the presets not among them.
  NewContainerPage(const machine::MachineSnapshot* snapshot, std::uint32_t host_processors, ContainerFormSlot slot);

  std::string title() const override;
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  // The name: typing starts there, so the first letters never reach the Create key.
  std::size_t first_focused_field() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  base::TextField* text_field_mut(std::size_t field) override;
  std::vector<FooterButton> buttons() const override;
  bool has_footer() const override { return true; }
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

  [[nodiscard]] const machine::NewContainerRequest& request() const { return *request_; }
  [[nodiscard]] const std::vector<ImageChoice>& image_choices() const { return images_; }

 private:
  [[nodiscard]] std::vector<double> processor_values() const;
  [[nodiscard]] std::vector<std::string> entries_of(std::uint8_t list) const;
  [[nodiscard]] std::string value_of(std::size_t field) const;
  [[nodiscard]] std::optional<base::TextId> refusal() const;
  void choose(std::uint8_t field, std::uint64_t index);
  void remove(std::uint8_t list, std::uint64_t index);

  base::TextField name_;
  base::TextField user_;
  base::TextField working_folder_;
  std::vector<ImageChoice> images_;
  std::vector<std::string> volume_names_;
  std::vector<std::string> network_names_;
  std::shared_ptr<machine::NewContainerRequest> request_ = std::make_shared<machine::NewContainerRequest>();
  ContainerFormSlot slot_;
  std::uint32_t host_processors_ = 1;
};

}  // namespace vexa::app
