// selection: text selections over the scrollback and the screen. Points are TextPoints (rows
// counted from the top of the scrollback); a selection holds both of its end cells. Here:
// the selected text, words and lines at a point, a selection's spans per row, and how a
// selection follows its text when the history drops lines or a resize reflows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vt/coordinates.h"
#include "vt/reflow_map.h"
#include "vt/terminal.h"

namespace vexa::vt {

struct SelectionRange {
  TextPoint start;  // the earlier end
  TextPoint end;    // the later end, its cell included
  friend bool operator==(const SelectionRange&, const SelectionRange&) = default;
};

// The range with its ends in reading order.
SelectionRange ordered(TextPoint a, TextPoint b);

// The selected text: rows joined by line feeds except where a row wraps into the next,
// trailing blanks of each line dropped, a wide character once, grapheme clusters whole.
std::string selection_text(const Terminal& terminal, const SelectionRange& range);

// The characters that end a word when selecting by words.
bool is_word_boundary(char32_t cp);

// The word at a point, following soft wraps; a run of blanks at a blank; the whole URL at a
// cell of one (scheme://...). None outside the text.
std::optional<SelectionRange> word_at(const Terminal& terminal, TextPoint p);

// The whole line at a point: every row of a wrapped line.
std::optional<SelectionRange> line_at(const Terminal& terminal, TextPoint p);

struct RowSpan {
  Row row;
  Col first;  // first column
  Col end;    // one past the last column
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

std::vector<RowSpan> selection_row_spans(const SelectionRange& range, ColCount cols);

// The selection after the history lost its oldest `lines`: it moves up with its text, keeps
// what is left from the top when its start went, and is gone when all of it went.
std::optional<SelectionRange> after_history_dropped(const SelectionRange& range,
                                                    RowCount lines);
// The selection after a reflow: its ends move with their cells; it is gone when its end's
// text left, and starts at the top when only its start's did.
std::optional<SelectionRange> after_reflow(const SelectionRange& range, const ReflowMap& map);

}  // namespace vexa::vt
