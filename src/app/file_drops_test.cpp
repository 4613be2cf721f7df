// Drops on the App: files over a shell's pane are taken as files and typed as quoted paths at
// the drop point, text is pasted (bracketed when asked), and a refused name types nothing.
#include "app/app_core.h"

#include <gtest/gtest.h>

#include <array>

#include "app/testing/shell_app.h"

namespace vexa::app {
namespace {

class FileDropTest : public testing::ShellApp {
 protected:
  DropAnswer drag(std::span<const DropFormat> formats, PointPx at) { return app_->on_drag_over(formats, at); }
  void drop(WindowEvent::FileDrop event, PointPx at) {
    app_->handle_window_event(WindowEvent::DragOver{at.x, at.y});
    app_->handle_window_event(std::move(event));
  }
};

constexpr std::array kBoth{DropFormat::Files, DropFormat::Text};
constexpr std::array kText{DropFormat::Text};

TEST_F(FileDropTest, FilesOverAPaneAreTypedQuoted) {
  const PointPx at = cell(2, 3);
  EXPECT_EQ(drag(kBoth, at), DropAnswer::AcceptFiles);
  EXPECT_EQ(drag(kText, at), DropAnswer::AcceptText);
  EXPECT_EQ(drag(kBoth, {-5, -5}), DropAnswer::Refuse) << "outside every pane";

  drop({std::vector<std::string>{"file:///tmp/a%20b", "file:///tmp/it's"}, std::nullopt, DropFormat::Files}, at);
  EXPECT_EQ(shells_[0].typed(), "'/tmp/a b' '/tmp/it'\\''s' ");

  output(0, "\x1b[?2004h");
  drop({std::nullopt, std::string("echo hi"), DropFormat::Text}, at);
  EXPECT_EQ(shells_[0].typed(), "\x1b[200~echo hi\x1b[201~");
}

TEST_F(FileDropTest, ARefusedNameTypesNothingAndSaysWhy) {
  drop({std::vector<std::string>{"file:///tmp/ok", "file:///tmp/x%1B"}, std::nullopt, DropFormat::Files}, cell(0, 0));
  EXPECT_EQ(shells_[0].typed(), "");
  ASSERT_TRUE(active().tracked_target.has_value());
  EXPECT_EQ(active().tracked_target->tone, session::NoticeTone::Failure);
}

TEST_F(FileDropTest, ADropWithoutADragPositionIsIgnored) {
  app_->handle_window_event(WindowEvent::FileDrop{std::vector<std::string>{"file:///tmp/a"}, std::nullopt,
                                                   DropFormat::Files});
  EXPECT_EQ(shells_[0].typed(), "");
}

}  // namespace
}  // namespace vexa::app
