// The context of an image build as a tar stream, written piece by piece to a
// sink so that a large folder never sits in memory. Links are stored as links, never followed,
// so nothing outside the folder enters the tar; sockets, devices and the like are left out.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "containers/engine_error.h"
#include "containers/tar_writer.h"

namespace vexa::containers {

// DockerfileUnreadable when the folder or the Dockerfile (a relative path inside it, without
// "..") cannot be read; a ServiceCall "BuildImage" when the sink stopped or the tar failed.
// The build file the engine takes when none is named: "Containerfile" when the context has one,
// else "Dockerfile".
[[nodiscard]] std::string default_build_file(const std::filesystem::path& context);

[[nodiscard]] std::expected<void, EngineError> write_build_context(const std::filesystem::path& context,
                                                                   std::string_view dockerfile, const TarSink& sink);

}  // namespace vexa::containers
