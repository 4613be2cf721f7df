// The key road's memory on its own: where releases go after focus moved, in which encoding,
// and the Escape stroke that clears a selection.
#include "app/input/key_routing.h"

#include <gtest/gtest.h>

#include "app/model/testing/key_events.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;
using testing::released;
using testing::repeated;

constexpr SessionId kFirst{1};
constexpr SessionId kSecond{2};

void expect_route(const KeyRoute& route, KeyDestination to, SessionId session,
                  InputEncoding encoding) {
  EXPECT_EQ(route.to, to);
  EXPECT_EQ(route.session, session);
  EXPECT_EQ(route.encoding, encoding);
}

// A release follows its press to the session that got it, in the press's encoding, however
// focus and the program's requests changed in between; a release whose press went nowhere
// here reaches only a program that wants every release.
TEST(KeyRoutingTest, ReleasesFollowTheirPress) {
  KeyRouting keys;
  const KeyEvent a = char_key("a", KeyCode::KeyA);
  const KeyEvent b = char_key("b", KeyCode::KeyB);
  expect_route(keys.route(a, kFirst, InputEncoding::Engine), KeyDestination::Active, kFirst,
               InputEncoding::Engine);
  expect_route(keys.route(b, kFirst, InputEncoding::Engine), KeyDestination::Active, kFirst,
               InputEncoding::Engine);

  SCOPED_TRACE("focus moved to the second session, whose program wants key records");
  expect_route(keys.route(released(a), kSecond, InputEncoding::Win32Records),
               KeyDestination::PressSession, kFirst, InputEncoding::Engine);
  // The press was answered once; the next release is the active program's.
  expect_route(keys.route(released(a), kSecond, InputEncoding::Win32Records),
               KeyDestination::Active, kSecond, InputEncoding::Win32Records);
  expect_route(keys.route(released(a), kSecond, InputEncoding::Engine), KeyDestination::Nowhere,
               kSecond, InputEncoding::Engine);

  SCOPED_TRACE("back to the first session, whose program now asks for key records");
  expect_route(keys.route(released(b), kFirst, InputEncoding::Win32Records),
               KeyDestination::Active, kFirst, InputEncoding::Engine);
}

// Escape clears a shown selection; the repeats and the release of that stroke stay here. A
// stroke that found no selection is the program's, from its press to its release.
TEST(KeyRoutingTest, AnEscapeStrokeThatClearsASelectionIsSwallowedWhole) {
  const KeyEvent escape = named_key(NamedKey::Escape, KeyCode::Escape);
  struct Step {
    const char* what;
    KeyEvent event;
    bool selected;
    EscapeStep want;
  };
  const Step steps[] = {
      {"another key", char_key("x", KeyCode::KeyX), true, EscapeStep::Pass},
      {"no selection", escape, false, EscapeStep::Pass},
      {"its release", released(escape), false, EscapeStep::Pass},
      {"a selection", escape, true, EscapeStep::ClearSelection},
      {"a repeat", repeated(escape), false, EscapeStep::Swallow},
      {"a new press while held", escape, true, EscapeStep::ClearSelection},
      {"the release", released(escape), false, EscapeStep::Swallow},
      {"the next stroke", escape, false, EscapeStep::Pass},
      {"and its release", released(escape), false, EscapeStep::Pass},
      {"by its physical key only", named_key(NamedKey::Unidentified, KeyCode::Escape), true,
       EscapeStep::ClearSelection},
      {"a second press while held finds nothing to clear", escape, false, EscapeStep::Pass},
      {"so its release is the program's", released(escape), false, EscapeStep::Pass},
  };
  KeyRouting keys;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(keys.escape(step.event, step.selected), step.want);
  }
}

}  // namespace
}  // namespace vexa::app
