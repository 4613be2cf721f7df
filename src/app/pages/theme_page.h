// The Theme page: preset, accent, font weight and size, terminal text scale and line height, and
// edge spacing. Every pick is shown at once (a preview); Save keeps it, and leaving the page by
// any road puts the saved appearance back, so an unsaved preview never outlives the page.
#pragma once

#include <cstdint>

#include "app/model/page.h"
#include "render/appearance.h"

namespace vexa::app {

inline constexpr std::uint8_t kThemePageTag = 10;

// The page's action codes: 0..6 set a field to the action's arg, 7 saves, 8 and above restore
// the defaults.
enum class ThemeCode : std::uint8_t {
  Preset = 0, Accent = 1, EdgeSpacing = 2, Weight = 3, Size = 4, TextScale = 5, LineHeight = 6,
  Save = 7, RestoreAll = 8,
};

class ThemePage final : public Page {
 public:
  ThemePage(render::AppearanceSettings appearance, bool desktop);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::vector<FormField> form_fields() const override;
  [[nodiscard]] std::optional<std::vector<FieldChoice>> field_choices(
      std::size_t field) const override;
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;
  [[nodiscard]] AppAction close_action() override;

  [[nodiscard]] const render::AppearanceSettings& appearance() const { return appearance_; }

 private:
  render::AppearanceSettings appearance_;
  bool desktop_;
};

}  // namespace vexa::app
