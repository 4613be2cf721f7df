// Chrome text: every piece of interface text drawn outside a terminal pane is laid out on the
// terminal's own cell grid by writing it into a hidden one-row terminal and reading the row back,
// so tab titles, page lists and dialogs get exactly the clusters and wide-character placement of
// terminal text. This holds the cell record all chrome drawing shares, the shaper, the width
// rule of one cluster, and the cache of a dock's shaped tab titles. Fitting cells into a width
// is chrome_fit.h; flowing marked-up text over lines is flow_layout.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/small_text.h"

namespace vexa::terminal {
class Terminal;
struct TerminalColors;
}  // namespace vexa::terminal

namespace vexa::render {

struct UiPalette;

// The style byte of a chrome cell: what the drawing code takes its attribute and colour from.
inline constexpr std::uint8_t kCellPlain = 0;
// Styled spans of every kind take the one accent style, so that every drawer colours them.
inline constexpr std::uint8_t kCellAccent = 1;    // the widget's highlight colour
inline constexpr std::uint8_t kCellEmphasis = 2;  // italic
inline constexpr std::uint8_t kCellStrong = 3;    // bold

// One grapheme cluster of shaped interface text.
struct ChromeCell {
  terminal::SmallText text;
  std::uint16_t width = 1;  // 1 or 2 from the shaper; 0 only for a zero-width cluster
  std::uint8_t style = kCellPlain;
  friend bool operator==(const ChromeCell&, const ChromeCell&) = default;
};

using ChromeText = std::vector<ChromeCell>;

// Longer texts are cut to this many characters before shaping: the hidden terminal holds
// 2 x (characters + the sentinel) + 4 columns and cannot be wider than 65,535.
inline constexpr std::size_t kMaxShapedChars = 32'764;

// The hidden terminal and the width it has. It is only ever widened, and every shaping pass
// starts by erasing it, so no pass sees what the one before wrote.
class ChromeTextShaper {
 public:
  // Fatal "chrome text shaper terminal" when the terminal cannot be made.
  explicit ChromeTextShaper(const UiPalette& palette);
  explicit ChromeTextShaper(const terminal::TerminalColors& colors);
  ChromeTextShaper(ChromeTextShaper&&) noexcept;
  ChromeTextShaper& operator=(ChromeTextShaper&&) noexcept;
  ~ChromeTextShaper();

  std::uint16_t columns() const { return columns_; }

  // A text without control characters (callers clean it first).
  [[nodiscard]] ChromeText shape_text(std::string_view text);

 private:
  std::unique_ptr<terminal::Terminal> terminal_;
  std::uint16_t columns_ = 4;
};

[[nodiscard]] inline ChromeText shape_chrome_text(ChromeTextShaper& shaper,
                                                  std::string_view text) {
  return shaper.shape_text(text);
}
// Any text (titles, file names, typed input): controls are shown as spaces, so escape sequences
// in outside text are never read by the hidden terminal.
[[nodiscard]] ChromeText shape_chrome_str(ChromeTextShaper& shaper, std::string_view text);

// The text with every character in U+0000..U+001F and U+007F..U+009F replaced by a space, and
// the flow markup characters U+E000..U+E005 and the bidi formatting controls (U+200E, U+200F,
// U+202A..U+202E, U+2066..U+2069) taken out: what every outside text goes through, the window
// title too.
[[nodiscard]] std::string clean_chrome_controls(std::string_view text);

// The chrome width of a text: the chrome cluster widths of its clusters, saturating at 65,535.
[[nodiscard]] std::uint16_t chrome_text_width(std::string_view text);
// The columns a list of cells covers: each cell max(width, 1), saturating at 65,535.
[[nodiscard]] std::uint16_t cells_width(std::span<const ChromeCell> cells);
// The cells' texts joined.
[[nodiscard]] std::string cells_text(std::span<const ChromeCell> cells);
// Saturating u16 sum.
constexpr std::uint16_t add_columns(std::uint16_t a, std::uint32_t b) {
  const std::uint32_t sum = std::uint32_t{a} + b;
  return sum > 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(sum);
}

// One tab as the tab strip reads it: its identity, title and the state its tab shows.
struct TabProgress {
  bool has_percent = false;  // without it the bar is drawn full
  std::uint8_t percent = 0;  // clamped to 100 where drawn
  std::uint8_t state = 1;    // 1 normal, 2 error, 3 indeterminate, 4 paused
  friend bool operator==(const TabProgress&, const TabProgress&) = default;
};

class SessionTabView {
 public:
  virtual ~SessionTabView() = default;
  virtual std::uint64_t identity() const = 0;
  virtual std::string_view title() const = 0;
  virtual bool is_busy() const = 0;
  virtual bool is_set_aside() const = 0;
  virtual bool is_pinned() const = 0;
  virtual std::uint64_t ordinal() const = 0;
  virtual bool is_home() const = 0;
  virtual bool is_muted() const = 0;
  virtual bool is_waiting() const = 0;
  virtual std::optional<TabProgress> progress() const = 0;
  virtual std::optional<std::string_view> shell_badge() const = 0;
};

// One dock leaf's tabs, lent to the renderer for one drawing call.
class DockTabSource {
 public:
  virtual ~DockTabSource() = default;
  virtual std::uint64_t active_index() const = 0;
  virtual std::uint64_t tab_count() const = 0;
  // None when the index is not below tab_count.
  virtual const SessionTabView* tab(std::uint64_t index) const = 0;
};

// The shaped titles of one dock view's tabs. Entry k belongs to the k-th present tab (tabs are
// read by their ordinal among present tabs, never by slot), and the lists hold exactly the
// present tabs.
struct ChromeLabelCache {
  explicit ChromeLabelCache(ChromeTextShaper s) : shaper(std::move(s)) {}
  ChromeTextShaper shaper;
  std::vector<std::string> labels;  // the cleaned titles
  std::vector<ChromeText> shaped;
};

// Brings the cache up to the tabs' titles, shaping only those that changed; the number of
// titles shaped.
std::size_t shape_chrome_label(ChromeLabelCache& cache, const DockTabSource& tabs);

}  // namespace vexa::render
