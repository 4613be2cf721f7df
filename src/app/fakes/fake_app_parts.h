// fake_app_parts: the parts of a test App on a fake clock, waker and window, with the default
// keys and settings and no renderer; tests set what else they need on the result.
#pragma once

#include <memory>

#include "app/app_parts.h"
#include "app/fakes/fake_window_handle.h"
#include "base/fake_time_source.h"

namespace vexa::app {

AppParts fake_app_parts(const std::shared_ptr<base::FakeTimeSource>& time,
                        std::shared_ptr<FakeWindowHandle> window,
                        std::unique_ptr<PlatformServices> platform);

}  // namespace vexa::app
