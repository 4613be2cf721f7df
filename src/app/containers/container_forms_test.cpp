// The container forms' value checks as tables, and the New Volume and New Network forms: their
// refusals and what Create hands to the Containers page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/containers/container_form_checks.h"
#include "app/containers/container_object_forms.h"
#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {
namespace {

// One row of a check's table. The text is an owned string, so a row can be built at run time, such
// as 256 letters in a row.
struct Case {
  std::string text;
  bool valid = false;
};

// Rows fail with EXPECT, so one wrong row does not hide those after it. The quotes in the message
// make an empty text or one with blanks readable.
void expect_all(bool (*check)(std::string_view), const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(check(c.text), c.valid) << '"' << c.text << '"';
}

TEST(ContainerFormChecksTest, ImageReferences) {
  // The rows sit on both sides of each length limit: a tag of 128 characters passes and 129 fails,
  // a whole reference of 255 passes and 256 fails. A registry with a port and a digest are both
  // refused.
  expect_all(valid_image_reference,
             {{"ubuntu", true}, {"ubuntu:24.04", true}, {"library/alpine:3.22", true}, {"a.b/app:rc_3", true},
              {"my__app", true}, {"Ubuntu", false}, {"app:", false}, {"app:-x", false}, {"app//x", false},
              {"a..b", false}, {"my___app", false}, {"app:" + std::string(129, 't'), false},
              {"app:" + std::string(128, 't'), true}, {std::string(256, 'a'), false}, {std::string(255, 'a'), true},
              {"box:5000/app", false}, {"app@sha256:abc", false}, {"", false}, {"/app", false}, {"app-", false}});
}

TEST(ContainerFormChecksTest, ContainerPathsAndAssignments) {
  // A path that comes down to the root is refused, so "/./" fails like "/", while "/a/./b" passes.
  // A ".." part is refused even where it would stay below the root.
  expect_all(valid_container_path, {{"/data", true}, {"/a/./b", true}, {"data", false}, {"/", false},
                                    {"/./", false}, {"/a/../b", false}, {"", false}, {"/..", false}});
  // The value may be empty but the name may not, and the name can't start with a digit or hold a
  // hyphen.
  expect_all(valid_environment_assignment, {{"A=1", true}, {"_x=", true}, {"PATH=/bin:/usr/bin", true},
                                            {"=1", false}, {"1A=2", false}, {"NAME", false}, {"my-var=1", false}});
}

TEST(ContainerFormChecksTest, ObjectAndNetworkNames) {
  expect_all(valid_object_name, {{"ab", true}, {"a", false}, {".ab", false}, {"a b", false}, {"x-1_2.3", true},
                                 {std::string(255, 'a'), true}, {std::string(256, 'a'), false}, {"\xc3\xa9t\xc3\xa9", false}});
  // The machine's names are matched whole and by case, so "Bridge" and "hosts" pass. "x" fails for
  // its length, as in the table above.
  expect_all(valid_network_name, {{"bridge", false}, {"host", false}, {"none", false}, {"Bridge", true},
                                  {"hosts", true}, {"inner", true}, {"x", false}});
}

// Inserts into what the field already holds and does not replace it. A failed ASSERT leaves only
// this helper, not the test that called it.
void type(Page& page, std::size_t field, std::string_view text) {
  base::TextField* input = page.text_field_mut(field);
  ASSERT_NE(input, nullptr);
  base::text_field_insert_text(*input, text);
}

// Relies on Create being the page's first button, and hands its action straight to the page with
// no field given.
AppAction press_create(Page& page) { return page.handle_action(page.buttons().at(0).action, std::nullopt); }

// An empty form shows nothing until Create is refused; then the name's refusal stays until the
// name passes, and the trimmed name is handed over as the page closes.
TEST(ContainerObjectFormsTest, NewVolumeRefusesThenHandsTheTrimmedNameOver) {
  // The test keeps its own share of the slot, so it can read what the page left there.
  auto slot = std::make_shared<std::optional<ContainerFormResult>>();
  NewVolumePage page(slot);
  EXPECT_FALSE(page.banner());
  EXPECT_TRUE(press_create(page).is_none());
  ASSERT_TRUE(page.banner());
  EXPECT_EQ(page.banner()->text, base::text(base::TextId::VolumeNameInvalid));
  EXPECT_FALSE(slot->has_value());
  type(page, 0, "  data  ");
  EXPECT_FALSE(page.banner());
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(press_create(page).value));
  ASSERT_TRUE(slot->has_value());
  EXPECT_EQ(std::get<form_results::NewVolume>(**slot).name, "data");
}

// The machine's own network names are refused; the pickers' choices are handed over.
TEST(ContainerObjectFormsTest, NewNetworkRefusesTheMachinesNamesAndKeepsItsChoices) {
  auto slot = std::make_shared<std::optional<ContainerFormResult>>();
  NewNetworkPage page(slot);
  type(page, 0, "bridge");
  ASSERT_TRUE(page.banner());
  EXPECT_EQ(page.banner()->text, base::text(base::TextId::NetworkNameInvalid));
  EXPECT_TRUE(press_create(page).is_none());
  // Added to the text already typed, this makes "bridges", which is no longer one of the refused
  // names.
  base::text_field_insert_text(*page.text_field_mut(0), "s");
  EXPECT_FALSE(page.banner());
  // Fields 1 and 2 are the pickers. The second choice of each turns on a flag that is false by
  // default, so the checks on internal and enable_ipv6 can't pass by default.
  for (std::size_t field : {1u, 2u}) {
    const std::vector<FieldChoice> choices = page.field_choices(field).value();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_TRUE(page.handle_action(choices[1].action, field).is_none());
  }
  EXPECT_EQ(page.form_fields()[1].value, base::text_line(base::TextId::WayOutLabels, 1));
  EXPECT_FALSE(page.field_choices(0));
  EXPECT_TRUE(std::holds_alternative<AppAction::ClosePage>(press_create(page).value));
  const auto& network = std::get<form_results::NewNetwork>(slot->value());
  EXPECT_EQ(network.name, "bridges");
  EXPECT_TRUE(network.internal);
  EXPECT_TRUE(network.enable_ipv6);
}

}  // namespace
}  // namespace vexa::app
