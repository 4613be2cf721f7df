/*
 * Defines the constructor, moves and destructor here, where both types behind the unique_ptr
 * members are complete.
 */
#include "app/model/session.h"

#include "session/transport_session.h"
#include "terminal/terminal.h"

namespace vexa::app {

Session::Session(SessionId session_id) : id(session_id) {}
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
Session::~Session() = default;

}  // namespace vexa::app
