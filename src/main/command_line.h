// The command line: options, the VEXA_SCALE and VEXA_PHONE variables turned into what the program runs with,
// and the help, version and error texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/product_name.h"

namespace vexa::main {

using base::kProductName;
inline constexpr std::string_view kScaleVariable = "VEXA_SCALE";
// Set to 1, the touch (phone) layout.
inline constexpr std::string_view kPhoneVariable = "VEXA_PHONE";

struct CommandLine {
  std::optional<double> scale;  // within 0.25 to 8 when present
  std::optional<std::string> browser_user_data_dir;
  // The operands: files to hand to the running program, as typed (any bytes; relative ones
  // against the working folder). After "--" every argument is one.
  std::vector<std::string> files;
  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

struct UnknownOption {
  std::string option;  // the whole argument as typed
  friend bool operator==(const UnknownOption&, const UnknownOption&) = default;
};
struct MissingValue {
  std::string option;
  friend bool operator==(const MissingValue&, const MissingValue&) = default;
};
struct InvalidNumber {
  std::string source;  // "--scale" or the variable's name
  std::string value;   // as typed, untrimmed
  friend bool operator==(const InvalidNumber&, const InvalidNumber&) = default;
};
using CommandLineError = std::variant<UnknownOption, MissingValue, InvalidNumber>;

struct ShowHelp {
  friend bool operator==(ShowHelp, ShowHelp) = default;
};
struct ShowVersion {
  friend bool operator==(ShowVersion, ShowVersion) = default;
};
using CommandLineOutcome = std::variant<CommandLine, ShowHelp, ShowVersion, CommandLineError>;

// args: the arguments without the program path. scale_variable: VEXA_SCALE's value, none when
// it is not set; it is read only for a normal start without --scale, and a value that is empty
// or not valid UTF-8 counts as not set.
CommandLineOutcome parse_command_line(std::span<const std::string> args,
                                      std::optional<std::string_view> scale_variable);

std::string error_text(const CommandLineError& error);
std::string version_text();
std::string usage_text();

}  // namespace vexa::main
