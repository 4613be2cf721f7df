/*
 * Cleans incoming titles and derives the display title from the rename, the origin's label and the
 * base title. The setters store into their own slot and then call refresh_display_title, so code
 * that changes one of those sources directly has to call it too.
 */
#include "app/model/session_titles.h"

#include <cstddef>
#include <utility>

#include "app/model/session_alerts.h"
#include "base/markup.h"
#include "base/text.h"
#include "unicode/white_space.h"

namespace vexa::app {

namespace {

constexpr std::size_t kTitleChars = 128;
constexpr std::string_view kLabelJoiner = " \u00b7 ";

// A title into the record's slot for it (the program's or the rename); a blank one, or the one
// held, changes nothing.
template <class Slot>
bool store_title(Session& session, Slot& slot, std::string_view title) {
  std::string text = title_text(title);
  // For the rename slot, an empty optional never equals a non-empty text, so a first rename always
  // counts as a change.
  if (text.empty() || slot == text) return false;
  slot = std::move(text);
  refresh_display_title(session);
  return true;
}

}  // namespace

std::string title_text(std::string_view text) {
  // Trimming comes first so that leading blanks do not use up the 128 characters.
  return std::string(first_chars(unicode::trim_white_space(text), kTitleChars));
}

std::optional<std::string> origin_label(const std::optional<std::string>& label) {
  if (!label) return std::nullopt;
  std::string text = title_text(*label);
  if (text.empty()) return std::nullopt;
  return text;
}

void start_titles(Session& session, std::string_view title) {
  std::string text = title_text(title);
  if (text.empty()) text = title;
  session.base_title = text;
  session.initial_title = text;
  session.display_title = std::move(text);
}

void refresh_display_title(Session& session) {
  if (session.rename) {
    session.display_title = *session.rename;
    return;
  }
  // The conditional yields a temporary copy, and binding it to the reference keeps it alive to the
  // end of the function.
  const std::optional<std::string>& label = session.origin ? session.origin->label : std::nullopt;
  if (label && *label != session.base_title) {
    const std::string joined = *label + std::string(kLabelJoiner) + session.base_title;
    // Label and title can each hold 128 characters, so the joined text is cut again.
    session.display_title = std::string(first_chars(joined, kTitleChars));
    return;
  }
  session.display_title = session.base_title;
}

bool set_title(Session& session, std::string_view title) {
  return store_title(session, session.base_title, title);
}

bool set_rename(Session& session, std::string_view name) {
  return store_title(session, session.rename, name);
}

bool apply_origin_update(Session& session, std::uint64_t server_id, const SessionOrigin& updated) {
  const bool ended = session.transport && session.transport->exited();
  if (!ended || !session.origin || !session.origin->label || session.origin_removed ||
      session.origin->server_id != server_id) {
    return false;
  }
  const std::string old_label = *session.origin->label;
  if (updated.label) {
    // Each title is compared on its own: with label "box", a base title "vim" stays while an
    // initial title "box" follows the new name.
    if (session.base_title == old_label) session.base_title = *updated.label;
    if (session.initial_title == old_label) session.initial_title = *updated.label;
  }
  session.origin = updated;
  refresh_display_title(session);
  return true;
}

std::string session_display_title(const Session& session) {
  // Program text: its marks cannot restyle what shows it.
  std::string title = base::strip_markup(unicode::trim_white_space(session.display_title));
  // Checked after the marks are removed, since a title made only of marks ends up empty too.
  if (title.empty()) title = base::text_string(base::TextId::Untitled);
  return title;
}

}  // namespace vexa::app
