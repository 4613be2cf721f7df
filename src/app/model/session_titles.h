// The titles of a session: the program's title (or the launch's, until the program sets one),
// the user's rename and the label of the launch it came from make the title every view shows.
// Every title that enters the record is trimmed of white space and cut to 128 characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/session.h"

namespace vexa::app {

// The text trimmed and cut to 128 characters.
[[nodiscard]] std::string title_text(std::string_view text);
// A launch's label as an origin keeps it: none when blank.
[[nodiscard]] std::optional<std::string> origin_label(const std::optional<std::string>& label);

// The session's title as prompts, tooltips and the dragged tab name it: trimmed, marks removed,
// "Untitled" when empty.
[[nodiscard]] std::string session_display_title(const Session& session);

// The title a session is created with: base, initial and display title. A blank title is kept
// as given.
void start_titles(Session& session, std::string_view title);
// The rename; else "label · title" while the origin's label differs from the program's title;
// else the program's title.
void refresh_display_title(Session& session);

// The program's title; a blank one changes nothing. True when the record changed.
bool set_title(Session& session, std::string_view title);
// The user's name for the tab; a blank one changes nothing (clearing is the caller's, which
// then refreshes the display title). True when the record changed.
bool set_rename(Session& session, std::string_view name);

// After the saved server the session's origin reached as server_id was saved again as
// `updated`: an ended session takes the server's new name and target, its titles too where they
// still were the old name. Running sessions, and those whose server was deleted, keep theirs.
// True when the record changed.
bool apply_origin_update(Session& session, std::uint64_t server_id, const SessionOrigin& updated);

}  // namespace vexa::app
