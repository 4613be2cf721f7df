// The buttons of a session's status card (the card a terminal pane shows while its session
// connects, failed or ended): which row of actions a session's state offers, their access keys,
// and the keyboard focus among them. What each action does is the App's.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/input/access_keys.h"
#include "app/model/session.h"
#include "render/chip_row.h"

namespace vexa::transport {
class SshServices;
}

namespace vexa::app {

enum class StatusAction : std::uint8_t {
  Reconnect = 0,
  Close = 1,
  Cancel = 2,
  CancelStart = 3,
  Retry = 4,
  CloseFailed = 5,
  Copy = 6,
  Edit = 7,
};

// Reconnect and Retry are primary: the row's first primary button is its default.
[[nodiscard]] constexpr bool is_primary(StatusAction a) {
  return (static_cast<std::uint8_t>(a) & 3) == 0;
}

// The session's row, only while its card shows a notice: the upload of a picture handed to it
// offers Cancel while it runs, Retry, Copy and Close once it failed, and Close once it ended
// otherwise; an ended session that can be opened again offers Reconnect (and Copy for a
// failure) and Close, and Edit too for a failure of a saved server's session while the services'
// catalog edits servers; an ended one that cannot, Close (and Copy for a failure); an SSH
// session still connecting, Cancel. The services are none in tests without SSH.
[[nodiscard]] std::vector<StatusAction> status_action_row(const Session& session,
                                                          const transport::SshServices* services);

// Close and Cancel get no key.
[[nodiscard]] std::vector<AccessKey> status_action_access_keys(
    const std::vector<StatusAction>& row);

// The row's buttons as the card draws them: the focused one lit, the access keys marked when
// `keys` is on.
[[nodiscard]] std::vector<render::Chip> status_chips(const std::vector<StatusAction>& row,
                                                     std::optional<std::size_t> focused, bool keys);

// The keyboard focus among the buttons of the active session's card. It applies only while its
// session and row are still the ones shown; otherwise it rests on the row's first primary
// button, or on nothing.
struct StatusFocus {
  SessionId session;
  std::vector<StatusAction> row;
  std::optional<std::size_t> index;

  [[nodiscard]] std::optional<std::size_t> resting(SessionId id,
                                                   const std::vector<StatusAction>& shown) const;
};

}  // namespace vexa::app
