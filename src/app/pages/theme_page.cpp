#include "app/pages/theme_page.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {

namespace {

std::string base_line(base::TextId id, std::size_t n) {
  return std::string(base::text_line_or_first(id, n));
}

// Font sizes in points.
constexpr std::uint8_t kSmallestSize = 10;
constexpr std::uint8_t kLargestDesktopSize = 32;
constexpr std::uint8_t kLargestTouchSize = 16;

// The fields in the order shown, with the line of their label list.
constexpr ThemeCode kFields[] = {ThemeCode::Preset, ThemeCode::Accent, ThemeCode::Weight,
                                 ThemeCode::Size, ThemeCode::TextScale, ThemeCode::LineHeight,
                                 ThemeCode::EdgeSpacing};

PageAction theme_action(ThemeCode code, std::uint8_t value = 0) {
  return PageAction{kThemePageTag, static_cast<std::uint8_t>(code), value};
}

std::string size_text(std::uint32_t points) {
  return base::text_format(base::TextId::FontPointSize, {{"size", std::to_string(points)}});
}

}  // namespace

ThemePage::ThemePage(render::AppearanceSettings appearance, bool desktop)
    : appearance_(std::move(appearance)), desktop_(desktop) {}

std::string ThemePage::title() const { return base::text_string(base::TextId::ThemeTitle); }

std::vector<FormField> ThemePage::form_fields() const {
  const render::AppearanceSettings& a = appearance_;
  // Rounded half away from zero and kept to a byte, whatever the file held.
  const float size = std::isfinite(a.font_size) ? std::clamp(std::round(a.font_size), 0.0f, 255.0f) : 0.0f;
  std::vector<FormField> out;
  for (const ThemeCode code : kFields) {
    FormField f;
    f.label = base_line(base::TextId::ThemeRowLabels, static_cast<std::size_t>(code));
    f.kind = FormField::Kind::Dropdown;
    switch (code) {
      case ThemeCode::Preset:
        f.section = base_line(base::TextId::ThemeSectionLabels, 0);
        f.value = render::preset_label(a.preset);
        break;
      case ThemeCode::Accent: f.value = render::accent_label(a.accent); break;
      case ThemeCode::Weight:
        f.section = base_line(base::TextId::ThemeSectionLabels, 1);
        f.value = render::weight_label(a.font_weight);
        break;
      case ThemeCode::Size:
        f.kind = FormField::Kind::Stepper;
        f.value = size_text(static_cast<std::uint32_t>(size));
        break;
      case ThemeCode::TextScale:
        f.section = base_line(base::TextId::ThemeSectionLabels, 2);
        f.kind = FormField::Kind::Stepper;
        f.value = std::string(render::scale_choice_text(a.terminal_text_scale));
        break;
      case ThemeCode::LineHeight:
        f.kind = FormField::Kind::Stepper;
        f.value = std::string(render::scale_choice_text(a.terminal_line_height));
        break;
      case ThemeCode::EdgeSpacing:
        f.kind = FormField::Kind::Stepper;
        f.value = render::edge_spacing_label(a.edge_spacing);
        break;
      default: break;
    }
    out.push_back(std::move(f));
  }
  return out;
}

std::optional<std::vector<FieldChoice>> ThemePage::field_choices(std::size_t field) const {
  if (field >= std::size(kFields)) return std::nullopt;
  const ThemeCode code = kFields[field];
  std::vector<FieldChoice> out;
  const auto listed = [&](base::TextId labels, std::uint8_t count) {
    for (std::uint8_t v = 0; v < count; ++v) out.push_back({base_line(labels, v), theme_action(code, v)});
  };
  switch (code) {
    case ThemeCode::Preset: listed(base::TextId::PresetLabels, 2); break;
    case ThemeCode::Accent: listed(base::TextId::AccentLabels, 4); break;
    case ThemeCode::Weight: listed(base::TextId::WeightLabels, 3); break;
    case ThemeCode::EdgeSpacing: listed(base::TextId::EdgeSpacingLabels, 4); break;
    case ThemeCode::Size: {
      const std::uint8_t largest = desktop_ ? kLargestDesktopSize : kLargestTouchSize;
      for (std::uint8_t pt = kSmallestSize; pt <= largest; ++pt) {
        out.push_back({size_text(pt), theme_action(code, pt)});
      }
      break;
    }
    case ThemeCode::TextScale:
    case ThemeCode::LineHeight:
      for (std::uint8_t v = 0; v < render::kScaleChoiceCount; ++v) {
        out.push_back({std::string(render::scale_choice_text(v)), theme_action(code, v)});
      }
      break;
    default: break;
  }
  return out;
}

std::vector<FooterButton> ThemePage::buttons() const {
  return {{theme_action(ThemeCode::Save), base::text_string(base::TextId::Save),
           FooterButton::kPrimary},
          {theme_action(ThemeCode::RestoreAll), base::text_string(base::TextId::RestoreAll)}};
}

AppAction ThemePage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kThemePageTag) return AppAction::None{};
  render::AppearanceSettings& a = appearance_;
  const std::uint8_t v = action.arg;
  switch (static_cast<ThemeCode>(action.code)) {
    case ThemeCode::Preset:
      a.preset = static_cast<render::Preset>(v & 1);
      if (a.preset_name.empty()) a.preset_name = render::preset_label(a.preset);
      break;
    case ThemeCode::Accent: a.accent = static_cast<render::Accent>(std::min<std::uint8_t>(v, 3)); break;
    case ThemeCode::EdgeSpacing:
      a.edge_spacing = static_cast<render::EdgeSpacing>(std::min<std::uint8_t>(v, 3));
      break;
    case ThemeCode::Weight:
      a.font_weight = static_cast<render::FontWeight>(std::min<std::uint8_t>(v, 2));
      break;
    case ThemeCode::Size: a.font_size = static_cast<float>(v); break;
    case ThemeCode::TextScale:
      a.terminal_text_scale = std::min<std::uint8_t>(v, render::kScaleChoiceCount - 1);
      break;
    case ThemeCode::LineHeight:
      a.terminal_line_height = std::min<std::uint8_t>(v, render::kScaleChoiceCount - 1);
      break;
    case ThemeCode::Save: return AppAction::ChangeSettings{{SettingsAction::SaveAppearance{a}}};
    default: a = render::AppearanceSettings::defaults(desktop_); break;
  }
  return AppAction::ChangeSettings{{SettingsAction::PreviewAppearance{a}}};
}

AppAction ThemePage::close_action() {
  return AppAction::ChangeSettings{{SettingsAction::RestoreAppearance{}}};
}

}  // namespace vexa::app
