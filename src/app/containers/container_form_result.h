// ContainerFormResult: what a container form leaves in the slot it shares with the Containers
// page that opened it; the page takes it when it is uncovered and turns it into a job.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "machine/container_job.h"

namespace vexa::app {

namespace form_results {
struct NewContainer { std::shared_ptr<const machine::NewContainerRequest> request; };
struct NewVolume { std::string name; };
struct NewNetwork { std::string name; bool internal = false; bool enable_ipv6 = false; };
struct BuildImage { machine::jobs::BuildImage job; };
}  // namespace form_results
using ContainerFormResult = std::variant<form_results::NewContainer, form_results::NewVolume,
                                         form_results::NewNetwork, form_results::BuildImage>;
using ContainerFormSlot = std::shared_ptr<std::optional<ContainerFormResult>>;

// The form pages' own kind, in PageAction::flag, so a form's actions are told from the page's.
inline constexpr std::uint8_t kNewVolumeForm = 5;
inline constexpr std::uint8_t kNewNetworkForm = 6;

}  // namespace vexa::app
