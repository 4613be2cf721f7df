// Appearance choices: factors, labels, parsers and defaults.
#include "render/appearance.h"

#include <array>

#include "base/text.h"
#include "unicode/white_space.h"

namespace vexa::render {
namespace {

// Serves both as the text shown for a choice and as the words parse_scale_choice accepts. An
// entry's position is the choice's index, so the order must match kFactors.
constexpr std::array<std::string_view, kScaleChoiceCount> kScaleTexts = {
    "1.00", "1.05", "1.10", "1.15", "1.20", "1.25", "1.30", "1.35", "1.40", "1.45", "1.50",
    "1.55", "1.60", "1.65", "1.70", "1.75", "1.80", "1.85", "1.90", "1.95", "2.00"};

// Folds only A to Z, independent of the locale; other bytes, including those of UTF-8 characters,
// must match exactly.
bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The index of the word the trimmed text names, or none.
template <size_t N>
std::optional<uint8_t> parse_word(std::string_view text,
                                  const std::array<std::string_view, N>& words) {
  // White space around the word is ignored but not inside it. Empty text matches nothing, since
  // none of the word lists has an empty entry.
  const std::string_view trimmed = unicode::trim_white_space(text);
  for (size_t i = 0; i < N; ++i) {
    if (equals_ascii_nocase(trimmed, words[i])) return static_cast<uint8_t>(i);
  }
  return std::nullopt;
}

// The word's position is cast straight to the enum, so each word list must keep the order of the
// enumerators' values.
template <class E>
std::optional<E> parse_choice(std::string_view text, const auto& words) {
  const std::optional<uint8_t> index = parse_word(text, words);
  if (!index) return std::nullopt;
  return static_cast<E>(*index);
}

// An index outside the list falls back to its first line instead of reading past the end. The
// callers pass the count as a literal, which has to grow with the enum and the text list.
std::string label(base::TextId list, uint8_t index, uint8_t count) {
  return std::string(base::text_line(list, index < count ? index : 0));
}

}  // namespace

// An index out of range gives 1.00, the unscaled size. If kScaleChoiceCount grows without new
// entries here, the array fills up with 0.0 without a compile error.
float scale_choice_factor(uint8_t index) {
  static constexpr std::array<float, kScaleChoiceCount> kFactors = {
      1.00f, 1.05f, 1.10f, 1.15f, 1.20f, 1.25f, 1.30f, 1.35f, 1.40f, 1.45f, 1.50f,
      1.55f, 1.60f, 1.65f, 1.70f, 1.75f, 1.80f, 1.85f, 1.90f, 1.95f, 2.00f};
  return kFactors[index < kScaleChoiceCount ? index : 0];
}

std::string_view scale_choice_text(uint8_t index) {
  return kScaleTexts[index < kScaleChoiceCount ? index : 0];
}

std::string preset_label(Preset preset) {
  return label(base::TextId::PresetLabels, static_cast<uint8_t>(preset), 2);
}

std::string accent_label(Accent accent) {
  return label(base::TextId::AccentLabels, static_cast<uint8_t>(accent), 4);
}

std::string weight_label(FontWeight weight) {
  return label(base::TextId::WeightLabels, static_cast<uint8_t>(weight), 3);
}

std::string edge_spacing_label(EdgeSpacing spacing) {
  return label(base::TextId::EdgeSpacingLabels, static_cast<uint8_t>(spacing), 4);
}

// The accepted words are fixed here, apart from the labels, which come from the text list;
// changing a label does not change what is parsed.
std::optional<Preset> parse_preset(std::string_view text) {
  static constexpr std::array<std::string_view, 2> kWords = {"black", "white"};
  return parse_choice<Preset>(text, kWords);
}

std::optional<Accent> parse_accent(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kWords = {"blue", "rose", "orange", "green"};
  return parse_choice<Accent>(text, kWords);
}

std::optional<FontWeight> parse_weight(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kWords = {"light", "regular", "semibold"};
  return parse_choice<FontWeight>(text, kWords);
}

std::optional<EdgeSpacing> parse_edge_spacing(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kWords = {"none", "compact", "normal",
                                                             "roomy"};
  return parse_choice<EdgeSpacing>(text, kWords);
}

// Compares text, not numbers: " 1.25 " gives index 5, while "1.5" gives none because the entry is
// "1.50".
std::optional<uint8_t> parse_scale_choice(std::string_view text) {
  return parse_word(text, kScaleTexts);
}

AppearanceSettings AppearanceSettings::defaults(bool desktop) {
  AppearanceSettings s;
  // Stores the label text and not the enumerator, so the default follows the wording of the text
  // list.
  s.preset_name = preset_label(Preset::Black);
  // These are indexes into the scale table, not factors: 0 is 1.00 on the desktop and 5 is 1.25
  // elsewhere, applied alike to text sizes and line heights.
  const uint8_t scale = desktop ? 0 : 5;
  s.terminal_text_scale = scale;
  s.ui_text_scale = scale;
  s.terminal_line_height = scale;
  s.ui_line_height = scale;
  s.edge_spacing = desktop ? EdgeSpacing::Normal : EdgeSpacing::Compact;
  return s;
}

}  // namespace vexa::render
