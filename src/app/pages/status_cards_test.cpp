// The status cards on their own, over a renderer on the recording backend: a card follows its
// session's tracked notice, and the cards of sessions no longer shown go with their slots.
#include "app/pages/status_cards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"

namespace vexa::app {
namespace {

session::SessionNotice notice(std::string text) {
  session::SessionNotice out;
  out.text = std::move(text);
  return out;
}

class StatusCardsTest : public ::testing::Test {
 protected:
  StatusCardsTest() {
    auto backend = std::make_unique<render::testing::RecordingBackend>();
    backend_ = backend.get();
    renderer_.emplace(std::move(backend), 800, 600, 1.0, base::clock_new(time_), palette_);
  }

  // A session with a pane in the window's top left quarter and, when text is given, a notice.
  Session session(std::uint64_t id, std::optional<std::string> text = std::nullopt) {
    Session s(SessionId{id});
    s.kind = SessionKind::Terminal;
    s.font_size = 12.0f;
    s.cell_metrics = renderer_->cell_metrics(s.font_size);
    s.pane_layout.width = 400;
    s.pane_layout.height = 300;
    if (text) s.tracked_target = notice(*text);
    return s;
  }
  static std::vector<render::VisibleSession> shown(std::initializer_list<std::uint64_t> ids) {
    std::vector<render::VisibleSession> out;
    for (std::uint64_t id : ids) out.push_back({{}, 0, SessionId{id}});
    return out;
  }
  void update(const Session& s, const std::vector<render::VisibleSession>& visible) {
    cards_.update(s, {}, visible, *renderer_, palette_);
  }
  const std::vector<render::OverlaySlot>& slots() {
    return renderer_->overlay_layer(render::OverlayLayer::SessionStatus);
  }

  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  render::UiPalette palette_ =
      render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
  render::testing::RecordingBackend* backend_ = nullptr;
  std::optional<render::Renderer> renderer_;
  StatusCards cards_;
};

// No notice: a record without a card and nothing drawn. A notice: its card in the session's
// slot, drawn again only when it changes. The notice gone: the slot empties.
TEST_F(StatusCardsTest, ACardFollowsTheTrackedNotice) {
  Session one = session(1);
  EXPECT_FALSE(cards_.has(one.id));
  update(one, shown({1}));
  EXPECT_TRUE(cards_.has(one.id));
  EXPECT_TRUE(slots().empty());

  one.tracked_target = notice("Connecting");
  update(one, shown({1}));
  ASSERT_EQ(slots().size(), 1u);
  EXPECT_TRUE(slots()[0].shown());

  backend_->clear_log();
  update(one, shown({1}));
  EXPECT_TRUE(backend_->log.empty()) << "the same card is not drawn again";

  one.tracked_target->detail = "host.example";
  update(one, shown({1}));
  EXPECT_FALSE(backend_->log.empty());

  one.tracked_target.reset();
  update(one, shown({1}));
  ASSERT_EQ(slots().size(), 1u);
  EXPECT_FALSE(slots()[0].shown());
}

// Each shown session has its slot in the order its card first came; once a session is no
// longer shown its record and slot go, and the slots after it move down with the records.
TEST_F(StatusCardsTest, CardsOfSessionsNoLongerShownGoWithTheirSlots) {
  const Session one = session(1, "first");
  const Session two = session(2, "second");
  const Session three = session(3, "third");
  for (const Session* s : {&one, &two, &three}) update(*s, shown({1, 2, 3}));
  ASSERT_EQ(slots().size(), 3u);

  update(three, shown({3}));
  EXPECT_FALSE(cards_.has(one.id));
  EXPECT_FALSE(cards_.has(two.id));
  ASSERT_EQ(slots().size(), 1u) << "the slots of the first two went";
  EXPECT_TRUE(slots()[0].shown()) << "the third card is in the first slot now";

  backend_->clear_log();
  update(three, shown({3}));
  EXPECT_TRUE(backend_->log.empty()) << "moving down did not draw it again";

  update(one, shown({1, 3}));
  ASSERT_EQ(slots().size(), 2u);
  EXPECT_TRUE(slots()[1].shown());
  EXPECT_TRUE(cards_.has(three.id)) << "still shown";
}

}  // namespace
}  // namespace vexa::app
