// The container records to and from the service's JSON, apart from the records themselves so
// that their users do not parse the JSON library.
#pragma once

#include <asio/ip/address.hpp>

#include <expected>
#include <vector>

#include "containers/container_inspect.h"
#include "containers/container_spec.h"
#include "containers/engine_error.h"
#include "containers/json_read.h"

#include <nlohmann/json.hpp>

namespace vexa::containers {

// The rules in order (memory, processors, ports, folders, volumes, labels, resource limits,
// capabilities, network, auto-delete with restart, then no NUL in any text); the first broken
// one decides the Invalid text. On success the body of the creation request, with the DNS
// servers given (none: the engine's own).
[[nodiscard]] std::expected<nlohmann::json, EngineError> container_create_body(
    const ContainerSpec& spec, const std::vector<asio::ip::address>& dns_servers);

// The details record from a parsed tree (the Podman adapter rewrites the tree first).
[[nodiscard]] std::expected<ContainerInspect, EngineError> container_inspect_from_tree(
    json::Value& tree);

}  // namespace vexa::containers
