// Pull to refresh: a page body dragged down past its top shows "Pull to refresh", then, pulled
// far enough, "Release to refresh", and a release there refreshes the page.
#pragma once

#include <optional>

#include "app/model/page_record.h"
#include "base/text_ids.h"

namespace vexa::app {

// The rubber-banded pull at which each hint shows (at 20-pixel cells: 147 px of drag reaches the
// second).
inline constexpr float kPullHintPx = 20.0f;
inline constexpr float kPullReleasePx = 96.0f;

// The hint for a body at that offset and overscroll: none unless the displayed body lies at
// least kPullHintPx below its top.
[[nodiscard]] std::optional<base::TextId> pull_hint(float offset, float overscroll);
// The hint of a page's body, on a page that can refresh and is not refreshing now.
[[nodiscard]] std::optional<base::TextId> page_pull_hint(const PageRecord& record);

}  // namespace vexa::app
