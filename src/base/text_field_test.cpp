#include "base/text_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vexa::base {
namespace {

// Field states are written as text with "|" at the cursor and "^" at the selection anchor.
TextField make(std::string_view spec) {
  std::string text;
  std::optional<std::size_t> anchor;
  std::size_t cursor = std::string::npos;
  for (char c : spec) {
    if (c == '|') {
      cursor = text.size();
    } else if (c == '^') {
      anchor = text.size();
    } else {
      text += c;
    }
  }
  TextField field(text);
  if (cursor == std::string::npos) cursor = text.size();
  text_field_set_selection(field, anchor.value_or(cursor), cursor);
  return field;
}

std::string show(const TextField& field) {
  std::string text = text_field_text(field);
  const std::size_t cursor = text_field_cursor(field);
  const auto anchor = text_field_anchor(field);
  if (anchor && *anchor > cursor) text.insert(*anchor, 1, '^');
  text.insert(cursor, 1, '|');
  if (anchor && *anchor < cursor) text.insert(*anchor, 1, '^');
  return text;
}

using Op = std::function<bool(TextField&)>;

Op void_op(void (*f)(TextField&, bool), bool extend) {
  return [f, extend](TextField& t) {
    f(t, extend);
    return true;
  };
}

struct EditCase {
  const char* name;
  std::string_view before;
  Op op;
  std::string_view after;
  bool result = true;
};

void run(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ": " << c.before);
    TextField field = make(c.before);
    EXPECT_EQ(c.op(field), c.result);
    EXPECT_EQ(show(field), c.after);
  }
}

const std::string kFamily = "\U0001F468\u200d\U0001F469\u200d\U0001F467";

TEST(TextField, MakesFieldsWithTheCaretAtTheEnd) {
  TextField empty;
  EXPECT_EQ(show(empty), "|");
  TextField field("hello");
  EXPECT_EQ(show(field), "hello|");
  EXPECT_FALSE(text_field_undo(field));  // no history

  TextField limited("\u00e9t\u00e9 long title", 4);
  EXPECT_EQ(text_field_text(limited), "\u00e9t\u00e9 ");  // code points, not bytes
  EXPECT_FALSE(text_field_insert_text(limited, "x"));
  EXPECT_EQ(text_field_max_chars(limited), 4u);
}

TEST(TextField, NumericFieldsTakeDigitsUpToTheirLength) {
  TextField port = text_field_numeric(22, 5);
  EXPECT_EQ(show(port), "22|");
  EXPECT_TRUE(text_field_insert_text(port, "a0b8"));  // only the digits go in
  EXPECT_EQ(show(port), "2208|");
  EXPECT_TRUE(text_field_insert_text(port, "123"));  // cut to the one digit left
  EXPECT_EQ(show(port), "22081|");
  EXPECT_FALSE(text_field_insert_text(port, "9"));
  EXPECT_FALSE(text_field_insert_text(port, "x"));
  text_field_select_all(port);
  EXPECT_FALSE(text_field_insert_text(port, "x"));  // refused input keeps the selection
  EXPECT_EQ(show(port), "^22081|");
  EXPECT_TRUE(text_field_insert_text(port, "443"));  // replacing frees room
  EXPECT_EQ(show(port), "443|");
}

TEST(TextField, EditsWorkOnClustersAndSelections) {
  run({
      {"insert at caret", "ab|cd", [](TextField& f) { return text_field_insert_text(f, "XY"); },
       "abXY|cd"},
      {"insert over selection", "a^bc|d", [](TextField& f) { return text_field_insert_text(f, "Z"); },
       "aZ|d"},
      {"insert nothing", "ab|", [](TextField& f) { return text_field_insert_text(f, ""); }, "ab|",
       false},
      {"backspace", "ab|c", text_field_backspace, "a|c"},
      {"backspace at start", "|abc", text_field_backspace, "|abc", false},
      {"backspace a combining sequence", "xe\u0301|", text_field_backspace, "x|"},
      {"backspace selection", "a^bc|d", text_field_backspace, "a|d"},
      {"delete forward", "a|bc", text_field_delete_forward, "a|c"},
      {"delete forward at end", "abc|", text_field_delete_forward, "abc|", false},
      {"delete forward selection", "a|bc^d", text_field_delete_forward, "a|d"},
      {"delete word back", "foo bar|", text_field_delete_word_back, "foo |"},
      {"delete word back over spaces", "foo bar  |", text_field_delete_word_back, "foo |"},
      {"delete word back inside", "foo ba|r", text_field_delete_word_back, "foo |r"},
      {"delete word back stops at punctuation", "host.name|", text_field_delete_word_back,
       "host.|"},
      {"delete word back with underscore", "my_var|", text_field_delete_word_back, "|"},
      {"delete word back selection", "fo^o b|ar", text_field_delete_word_back, "fo|ar"},
      {"delete word forward", "|foo bar", text_field_delete_word_forward, "| bar"},
      {"delete word forward from space", "foo| bar", text_field_delete_word_forward, "foo|"},
      {"delete word forward at end", "foo|", text_field_delete_word_forward, "foo|", false},
      {"erase selection", "a^bc|d", text_field_erase_selection, "a|d"},
      {"erase no selection", "ab|c", text_field_erase_selection, "ab|c", false},
  });
  // Clusters: one backspace removes a whole ZWJ sequence; a flag is one cluster too.
  TextField family("a" + kFamily);
  EXPECT_TRUE(text_field_backspace(family));
  EXPECT_EQ(show(family), "a|");
  TextField flags("\U0001F1FA\U0001F1F8\U0001F1EB\U0001F1F7");
  text_field_move_home(flags, false);
  EXPECT_TRUE(text_field_delete_forward(flags));
  EXPECT_EQ(show(flags), "|\U0001F1EB\U0001F1F7");
  // A deletion that joins two clusters leaves the caret at the start of the joined one.
  TextField joined = make("\U0001F1FAx|\U0001F1F8");
  EXPECT_TRUE(text_field_backspace(joined));
  EXPECT_EQ(show(joined), "|\U0001F1FA\U0001F1F8");
  // Ill-formed input is stored as U+FFFD, so every offset stays meaningful.
  TextField bad("a\xff");
  EXPECT_TRUE(text_field_insert_text(bad, "\xec\x85" "b"));
  EXPECT_EQ(show(bad), "a\ufffd\ufffdb|");
  // Words are letters and numbers of any script.
  TextField words("\u00fcber caf\u00e9 \u4e2d\u6587");
  EXPECT_TRUE(text_field_delete_word_back(words));
  EXPECT_EQ(show(words), "\u00fcber caf\u00e9 |");
}

TEST(TextField, MovesAndSelectionEdges) {
  run({
      {"left", "ab|c", void_op(text_field_move_left, false), "a|bc"},
      {"left at start", "|abc", void_op(text_field_move_left, false), "|abc"},
      {"left collapses to the start", "a^bc|d", void_op(text_field_move_left, false), "a|bcd"},
      {"right collapses to the end", "a|bc^d", void_op(text_field_move_right, false), "abc|d"},
      {"left extends", "ab|c", void_op(text_field_move_left, true), "a|b^c"},
      {"extending back to the anchor selects nothing", "a^b|c",
       void_op(text_field_move_left, true), "a|bc"},
      {"right over a wide character", "|\u4e2dx", void_op(text_field_move_right, false),
       "\u4e2d|x"},
      {"right over a combining sequence", "|e\u0301x", void_op(text_field_move_right, false),
       "e\u0301|x"},
      {"word left", "foo bar|", void_op(text_field_move_word_left, false), "foo |bar"},
      {"word left over separators", "foo  ..|", void_op(text_field_move_word_left, false),
       "|foo  .."},
      {"word right", "|foo bar", void_op(text_field_move_word_right, false), "foo| bar"},
      {"word right from a space", "foo| bar", void_op(text_field_move_word_right, false),
       "foo bar|"},
      {"word right extends", "|foo bar", void_op(text_field_move_word_right, true), "^foo| bar"},
      {"word move drops the selection", "^fo|o bar", void_op(text_field_move_word_right, false),
       "foo| bar"},
      {"home", "ab|c", void_op(text_field_move_home, false), "|abc"},
      {"shift home", "ab|c", void_op(text_field_move_home, true), "|ab^c"},
      {"shift end keeps the anchor", "a^b|cd", void_op(text_field_move_end, true), "a^bcd|"},
      {"end", "a^b|cd", void_op(text_field_move_end, false), "abcd|"},
      {"select all", "ab|c", text_field_select_all, "^abc|"},
      {"select all again", "^abc|", text_field_select_all, "^abc|", false},
      {"select all when empty", "|", text_field_select_all, "|", false},
      {"set selection", "abcd|",
       [](TextField& f) { return text_field_set_selection(f, 1, 3); }, "a^bc|d"},
      {"set selection clamps", "abcd|",
       [](TextField& f) { return text_field_set_selection(f, 99, 0); }, "|abcd^"},
      {"set selection snaps into a cluster start", "\u00e9\u4e2d|",
       [](TextField& f) { return text_field_set_selection(f, 1, 4); }, "^\u00e9|\u4e2d"},
      {"orient to end", "a|bc^d",
       [](TextField& f) {
         text_field_orient_selection(f, true);
         return true;
       },
       "a^bc|d"},
      {"orient to start", "a^bc|d",
       [](TextField& f) {
         text_field_orient_selection(f, false);
         return true;
       },
       "a|bc^d"},
  });
}

TEST(TextField, SelectionQueriesAndCut) {
  TextField field = make("he^llo| world");
  EXPECT_EQ(text_field_selection_range(field), (ByteRange{2, 5}));
  EXPECT_EQ(text_field_selected_text(field), "llo");
  EXPECT_EQ(text_field_selection_end(field), 5u);
  EXPECT_EQ(text_field_marked_selection_end(field), std::nullopt);
  field.handles_visible = true;
  EXPECT_EQ(text_field_marked_selection_end(field), 5u);

  EXPECT_EQ(text_field_cut(field), "llo");
  EXPECT_EQ(show(field), "he| world");
  EXPECT_EQ(text_field_cut(field), std::nullopt);  // nothing selected: nothing changes
  EXPECT_EQ(text_field_selected_text(field), std::nullopt);
  EXPECT_EQ(text_field_selection_end(field), std::nullopt);
  EXPECT_EQ(text_field_selection_range(field), std::nullopt);
  EXPECT_TRUE(text_field_undo(field));  // the cut was its own step
  EXPECT_EQ(show(field), "he^llo| world");
}

TEST(TextField, UndoGroupsTypingAndRedoes) {
  TextField field;
  for (char c : std::string_view("abc")) text_field_insert_text(field, std::string(1, c));
  text_field_move_left(field, false);  // a move ends the typing step
  text_field_insert_text(field, "X");
  text_field_insert_text(field, "Y");
  text_field_move_end(field, false);
  text_field_insert_text(field, "pasted");  // more than one character: a step of its own
  text_field_insert_text(field, "!");
  EXPECT_EQ(show(field), "abXYcpasted!|");

  const std::vector<std::string> undone = {"abXYcpasted|", "abXYc|", "ab|c", "|"};
  for (const std::string& want : undone) {
    EXPECT_TRUE(text_field_undo(field));
    EXPECT_EQ(show(field), want);
  }
  EXPECT_FALSE(text_field_undo(field));

  EXPECT_TRUE(text_field_redo(field));
  EXPECT_TRUE(text_field_redo(field));
  EXPECT_EQ(show(field), "abXYc|");  // the state the next step started from
  text_field_insert_text(field, "Q");  // a new edit drops what could be redone
  EXPECT_FALSE(text_field_redo(field));
  EXPECT_EQ(show(field), "abXYcQ|");

  // Undo brings back the caret and selection from before the edit.
  TextField selected = make("a^bcd|e");
  text_field_insert_text(selected, "Z");
  EXPECT_TRUE(text_field_undo(selected));
  EXPECT_EQ(show(selected), "a^bcd|e");
  EXPECT_TRUE(text_field_redo(selected));
  EXPECT_EQ(show(selected), "aZ|e");

  // Every deletion is its own step.
  TextField deleted("abc");
  text_field_backspace(deleted);
  text_field_backspace(deleted);
  EXPECT_TRUE(text_field_undo(deleted));
  EXPECT_EQ(show(deleted), "ab|");
}

TEST(TextField, SuggestionsAreSelectedAfterTheCursor) {
  TextField field("ser");
  EXPECT_FALSE(text_field_has_suggestion(field));
  EXPECT_TRUE(text_field_insert_suggestion(field, "ver-1"));
  EXPECT_EQ(show(field), "ser|ver-1^");
  EXPECT_TRUE(text_field_has_suggestion(field));
  // A new suggestion replaces the one still selected.
  EXPECT_TRUE(text_field_insert_suggestion(field, "vice"));
  EXPECT_EQ(show(field), "ser|vice^");
  EXPECT_FALSE(text_field_insert_suggestion(field, "vice"));  // the same one: no change
  // An empty suggestion removes it.
  EXPECT_TRUE(text_field_insert_suggestion(field, ""));
  EXPECT_EQ(show(field), "ser|");
  EXPECT_FALSE(text_field_insert_suggestion(field, ""));

  // Typing replaces a selected suggestion; suggestions never become undo steps.
  text_field_insert_suggestion(field, "ver");
  EXPECT_TRUE(text_field_insert_text(field, "v"));
  EXPECT_EQ(show(field), "serv|");
  EXPECT_FALSE(text_field_has_suggestion(field));
  EXPECT_TRUE(text_field_undo(field));
  EXPECT_EQ(show(field), "ser|ver^");
  EXPECT_FALSE(text_field_undo(field));

  // Once the selection moves off it, the suggestion stays as ordinary text.
  TextField moved("ab");
  text_field_insert_suggestion(moved, "cd");
  text_field_move_end(moved, false);
  EXPECT_FALSE(text_field_has_suggestion(moved));
  EXPECT_TRUE(text_field_insert_suggestion(moved, "ef"));
  EXPECT_EQ(show(moved), "abcd|ef^");
}

TEST(TextField, MaximumLengthCountsWhatStays) {
  TextField field("abcd", 5);
  EXPECT_TRUE(text_field_insert_text(field, "\u00e9\u00e9\u00e9"));
  EXPECT_EQ(text_field_text(field), "abcd\u00e9");
  text_field_set_selection(field, 0, 2);
  EXPECT_TRUE(text_field_insert_text(field, "xyz"));  // two replaced, so two fit
  EXPECT_EQ(show(field), "xy|cd\u00e9");
  EXPECT_FALSE(text_field_insert_suggestion(field, "more"));
}

TEST(TextField, ReplaceClearAndMove) {
  TextField field("old");
  text_field_insert_text(field, "er");
  text_field_set_text(field, "new text");
  EXPECT_EQ(show(field), "new text|");
  EXPECT_FALSE(text_field_undo(field));  // the old history went with the old text

  field.handles_visible = true;
  text_field_clear(field);
  EXPECT_EQ(show(field), "|");
  EXPECT_FALSE(field.handles_visible);
  EXPECT_FALSE(text_field_undo(field));

  TextField source("moved", 8);
  text_field_insert_text(source, "!");
  TextField target = std::move(source);
  EXPECT_EQ(show(target), "moved!|");
  EXPECT_TRUE(text_field_undo(target));
  EXPECT_EQ(show(source), "|");  // NOLINT(bugprone-use-after-move): a moved-from field is empty
  EXPECT_FALSE(text_field_undo(source));
  EXPECT_EQ(text_field_max_chars(source), 8u);
  EXPECT_TRUE(text_field_insert_text(source, "again"));
}

// Runs rendered as text, with selected runs in brackets.
std::string runs_text(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& r : runs) out += r.selected ? "[" + r.text + "]" : r.text;
  return out;
}

TEST(TextFieldView, WindowFollowsTheCursor) {
  TextField field("abcdefghij");
  // The caret at the end takes the last column of the window.
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "hij");
  EXPECT_EQ(text_field_cursor_column(field, 4), 3u);
  EXPECT_TRUE(text_field_cursor_in_view(field, 4));

  text_field_move_home(field, false);
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "abcd");
  EXPECT_EQ(text_field_cursor_column(field, 4), 0u);
  for (int i = 0; i < 4; ++i) text_field_move_right(field, false);
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "bcde");  // just enough
  text_field_move_left(field, false);
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "bcde");  // no jump back

  // Scrolling moves the window by itself, within 0 .. columns - width + 1.
  EXPECT_TRUE(text_field_scroll_by(field, 100));
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "hij");
  EXPECT_FALSE(text_field_cursor_in_view(field, 4));
  EXPECT_EQ(text_field_cursor_column(field, 4), 0u);
  EXPECT_FALSE(text_field_scroll_by(field, 1));
  EXPECT_TRUE(text_field_scroll_by(field, -3));
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "efgh");
  EXPECT_TRUE(text_field_scroll_by(field, -100));
  EXPECT_FALSE(text_field_scroll_by(field, -1));
  // The next caret move brings the cursor back into view.
  text_field_move_end(field, false);
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "hij");

  // A new width brings the cursor into view too; a width of 0 is treated as 1.
  EXPECT_EQ(runs_text(text_field_display_chars(field, 0)), "");
  EXPECT_EQ(text_field_cursor_column(field, 0), 0u);
}

TEST(TextFieldView, WideClustersAndMasks) {
  // Columns: a 0, 中 1-2, b 3, 文 4-5, c 6.
  TextField field("a\u4e2db\u6587c");
  text_field_move_home(field, false);
  EXPECT_EQ(runs_text(text_field_display_chars(field, 5)), "a\u4e2db ");  // 文 cut at the edge
  text_field_scroll_by(field, 2);
  EXPECT_EQ(runs_text(text_field_display_chars(field, 5)), " b\u6587c");  // 中 cut on the left
  EXPECT_EQ(text_field_byte_at_column(field, 0), 1u);  // the cluster under a column: 中
  EXPECT_EQ(text_field_byte_at_column(field, 1), 4u);  // b
  EXPECT_EQ(text_field_byte_at_column(field, 3), 5u);  // the right half of 文
  EXPECT_EQ(text_field_byte_at_column(field, 9), 9u);  // past the end

  TextField secret("pa\u4e2ds");
  EXPECT_EQ(runs_text(text_field_display_chars(secret, 10, U'\u2022')),
            "\u2022\u2022\u2022\u2022\u2022");  // one bullet per column, never the text
  text_field_set_selection(secret, 1, 2);
  EXPECT_EQ(runs_text(text_field_display_chars(secret, 10, U'*')), "*[*]***");

  // Family emoji and flags take two columns each.
  TextField emoji(kFamily + "\U0001F1FA\U0001F1F8x");
  EXPECT_EQ(text_field_cursor_column(emoji, 10), 5u);
}

TEST(TextFieldView, SelectionColumnsAndEdges) {
  TextField field = make("ab^cdefg|hij");
  // Width 4, caret at column 7: the window shows columns 4..7 ("efgh").
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "[efg]h");
  EXPECT_EQ(text_field_selection_columns(field, 4), (SelectionColumns{true, 0, 3}));
  EXPECT_EQ(text_field_selection_edges_visible(field, 4),
            (SelectionEdges{EdgeInView::No, EdgeInView::Yes}));
  text_field_scroll_by(field, -4);
  EXPECT_EQ(text_field_selection_columns(field, 4), (SelectionColumns{true, 2, 4}));
  EXPECT_EQ(text_field_selection_edges_visible(field, 4),
            (SelectionEdges{EdgeInView::Yes, EdgeInView::No}));
  EXPECT_EQ(runs_text(text_field_display_chars(field, 4)), "ab[cd]");

  TextField none("abc");
  EXPECT_EQ(text_field_selection_columns(none, 4), SelectionColumns{});
  EXPECT_EQ(text_field_selection_edges_visible(none, 4), SelectionEdges{});

  TextField off = make("^ab|cdefghij");
  text_field_scroll_by(off, 5);  // the selection lies left of the window
  EXPECT_FALSE(text_field_selection_columns(off, 4).visible);
}

TEST(TextFieldView, PointerColumns) {
  TextField field("foo bar.baz qux");
  text_field_move_home(field, false);
  (void)text_field_display_chars(field, 20);

  EXPECT_TRUE(text_field_click_at(field, 5));
  EXPECT_EQ(show(field), "foo b|ar.baz qux");
  EXPECT_FALSE(text_field_click_at(field, 5));
  EXPECT_TRUE(text_field_drag_to_column(field, 9));
  EXPECT_EQ(show(field), "foo b^ar.b|az qux");
  EXPECT_TRUE(text_field_drag_to_column(field, 1));  // the anchor stays
  EXPECT_EQ(show(field), "f|oo b^ar.baz qux");
  EXPECT_TRUE(text_field_click_at(field, 40));  // past the end: the end
  EXPECT_EQ(show(field), "foo bar.baz qux|");

  EXPECT_EQ(text_field_word_at_column(field, 5), (ByteRange{4, 7}));
  EXPECT_EQ(text_field_word_at_column(field, 7), (ByteRange{7, 8}));  // "." stands alone
  EXPECT_EQ(text_field_word_at_column(field, 3), (ByteRange{3, 4}));
  EXPECT_EQ(text_field_word_at_column(field, 15), std::nullopt);
  EXPECT_TRUE(text_field_select_word_at(field, 9));
  EXPECT_EQ(show(field), "foo bar.^baz| qux");
  EXPECT_FALSE(text_field_select_word_at(field, 9));
  EXPECT_FALSE(text_field_select_word_at(field, 30));

  // Columns count from the window's left edge.
  TextField scrolled("abcdefgh");
  (void)text_field_display_chars(scrolled, 4);  // shows "fgh" and the caret column
  EXPECT_TRUE(text_field_click_at(scrolled, 1));
  EXPECT_EQ(show(scrolled), "abcdef|gh");
}

}  // namespace
}  // namespace vexa::base
