// The browser settings page: tracking prevention, the browser switches and the language of the
// browser panes, and clearing what the browser stored. Save and Clear Data are done by the App,
// which then hands every open page of this kind its saved settings and its message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/browser_settings.h"
#include "app/model/page.h"
#include "base/text_field.h"

namespace vexa::app {

inline constexpr std::uint8_t kBrowserSettingsFamily = 2;

namespace browser_action {
inline constexpr std::uint8_t kSwitchOff = 0;  // arg: the field, 1 to 5
inline constexpr std::uint8_t kSwitchOn = 1;
inline constexpr std::uint8_t kTracking = 2;   // arg: the level, 0 to 3
inline constexpr std::uint8_t kSave = 3;
inline constexpr std::uint8_t kRestoreAll = 4;
inline constexpr std::uint8_t kAskClear = 5;
inline constexpr std::uint8_t kClear = 6;
}  // namespace browser_action

// The App's last word on a save or a clearing, and whether the browser runs with another
// language than the saved one.
struct BrowserSettingsStatus {
  std::optional<Banner> message;
  bool restart_required = false;
};

class BrowserSettingsPage final : public Page {
 public:
  BrowserSettingsPage(const BrowserSettings& saved, BrowserSettingsStatus status);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::optional<Banner> banner() const override;
  [[nodiscard]] std::vector<FormField> form_fields() const override;
  [[nodiscard]] std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  [[nodiscard]] base::TextField* text_field_mut(std::size_t field) override;
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  bool has_footer() const override { return true; }
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;

  // The form's settings; none while the language text is not a language.
  [[nodiscard]] std::optional<BrowserSettings> form_settings() const;
  // After a save or a clearing: the form stays as the user left it.
  void update(const BrowserSettings& saved, BrowserSettingsStatus status);

 private:
  BrowserSettings edited_;
  BrowserSettings saved_;
  base::TextField language_;
  BrowserSettingsStatus status_;
};

}  // namespace vexa::app
