// BuildImagePage: the form that builds an image from a folder on this computer: folder (typed or
// picked), Dockerfile, image name, build arguments (added through the list editor, which shares
// the list) and the cache and base-image choices. Build hands the job to the Containers page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/containers/container_form_result.h"
#include "app/model/page.h"
#include "app/model/page_requests.h"
#include "base/text.h"
#include "base/text_field.h"

namespace vexa::app {

// The form's actions carry this in PageAction::flag.
inline constexpr std::uint8_t kBuildImageForm = 7;

namespace build_image_action {
inline constexpr std::uint8_t kChoose = 0;  // arg: the field, value: the choice
inline constexpr std::uint8_t kAdd = 1;
inline constexpr std::uint8_t kRemove = 2;  // value: the argument
inline constexpr std::uint8_t kChooseFolder = 3;
inline constexpr std::uint8_t kBuild = 4;
}  // namespace build_image_action

class BuildImagePage final : public Page {
 public:
  // Starting from the values of an earlier job when given.
  explicit BuildImagePage(ContainerFormSlot slot, const std::optional<machine::jobs::BuildImage>& values = std::nullopt);

  std::string title() const override;
  std::optional<std::string> description() const override;
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  base::TextField* text_field_mut(std::size_t field) override;
  std::vector<FooterButton> buttons() const override;
  bool has_footer() const override { return true; }
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  AppAction on_task_result(std::optional<PageEvent>& event) override;

 private:
  [[nodiscard]] std::optional<base::TextId> refusal() const;

  base::TextField folder_;
  base::TextField dockerfile_;
  base::TextField image_name_;
  RequestHolder pick_;
  std::shared_ptr<std::vector<std::string>> build_args_ = std::make_shared<std::vector<std::string>>();
  ContainerFormSlot slot_;
  bool no_cache_ = false;
  bool pull_ = false;
  bool attempted_ = false;
};

}  // namespace vexa::app
