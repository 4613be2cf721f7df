/*
 * Turns an argument list into one outcome: values to run with, a request for help or the version,
 * or the first error met. parse_command_line scans left to right, consults the scale variable only
 * after the scan, and prints nothing. error_text, version_text and usage_text return finished
 * strings, and the usage text begins with the version text.
 */
#include "main/command_line.h"

#include "base/links.h"
#include "base/parse_scale.h"
#include "base/text.h"
#include "unicode/utf8.h"

namespace vexa::main {

namespace {

using base::TextId;

constexpr std::string_view kVersion = VEXA_VERSION;

// These two are wording only, shared by the help and the error text. The range itself is enforced
// in base::parse_scale, so a new limit has to be changed in both places.
constexpr std::string_view kMinText = "0.25";
constexpr std::string_view kMaxText = "8";

// The label is a view, so its characters must live until usage_option_line returns; the
// description is owned because some are formatted on the spot.
struct Row {
  std::string_view label;
  std::string description;
};

void usage_option_line(std::string& out, base::TextId title, std::initializer_list<Row> rows) {
  out += '\n';
  out += base::text(title);
  out += ":\n";
  for (const Row& row : rows) {
    out += "  ";
    out += row.label;
    // Pads labels to 33 characters: "--scale <n>" has 11 and gets 22 spaces. The test keeps the
    // unsigned subtraction from wrapping on a longer label.
    if (row.label.size() < 33) out.append(33 - row.label.size(), ' ');
    out += row.description;
    out += '\n';
  }
}

}  // namespace

CommandLineOutcome parse_command_line(std::span<const std::string> args,
                                      std::optional<std::string_view> scale_variable) {
  // Help and version are remembered, not returned at once, so later arguments are still checked:
  // "--help --bogus" is an error.
  enum class Mode { run, help, version } mode = Mode::run;
  CommandLine line;
  bool operands_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The empty test must come before front(), which is undefined on an empty string.
    if (operands_only || arg.empty() || arg.front() != '-' || arg == "-") {
      line.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operands_only = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      mode = Mode::help;
      continue;
    }
    if (arg == "-V" || arg == "--version") {
      // Help wins in either order, since version replaces only the run mode.
      if (mode == Mode::run) mode = Mode::version;
      continue;
    }
    if (!unicode::is_valid_utf8(arg)) return CommandLineError{UnknownOption{arg}};
    const size_t eq = arg.find('=');
    // Without "=", eq is npos and the name is the whole argument. Only the first "=" splits, so
    // "--scale=1=2" has the value "1=2".
    const std::string_view name = std::string_view(arg).substr(0, eq);
    // --edge-user-data-dir is the name earlier versions took.
    const bool browser_dir = name == "--browser-user-data-dir" || name == "--edge-user-data-dir";
    if (name != "--scale" && !browser_dir) {
      return CommandLineError{UnknownOption{arg}};
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is consumed whatever it looks like: "--scale --help" fails on the value
      // "--help".
      value = args[++i];
    }
    if (value.empty()) return CommandLineError{MissingValue{std::string(name)}};
    if (browser_dir) {
      line.browser_user_data_dir = std::move(value);
      continue;
    }
    const auto scale = base::parse_scale(value);
    if (!scale) return CommandLineError{InvalidNumber{"--scale", std::move(value)}};
    // The last scale wins, but an earlier bad one has already ended the scan.
    line.scale = scale;
  }
  if (mode == Mode::help) return ShowHelp{};
  if (mode == Mode::version) return ShowVersion{};
  if (!line.scale && scale_variable && !scale_variable->empty() && unicode::is_valid_utf8(*scale_variable)) {
    const auto scale = base::parse_scale(*scale_variable);
    if (!scale) {
      return CommandLineError{
          InvalidNumber{std::string(kScaleVariable), std::string(*scale_variable)}};
    }
    line.scale = scale;
  }
  return line;
}

std::string error_text(const CommandLineError& error) {
  struct Visitor {
    std::string operator()(const UnknownOption& e) const {
      return base::text_format(TextId::UnknownOption, {{"option", e.option}});
    }
    std::string operator()(const MissingValue& e) const {
      return base::text_format(TextId::OptionMissingValue, {{"option", e.option}});
    }
    std::string operator()(const InvalidNumber& e) const {
      return base::text_format(
          TextId::OptionNotNumber,
          {{"source", e.source}, {"min", kMinText}, {"max", kMaxText}, {"value", e.value}});
    }
  };
  // An alternative added to CommandLineError needs its own overload in Visitor, or this does not
  // compile.
  return std::visit(Visitor{}, error);
}

std::string version_text() {
  std::string out;
  out += kProductName;
  out += ' ';
  out += kVersion;
  out += '\n';
  out += base::text(TextId::UsageTagLine);
  out += '\n';
  out += base::kWebSite;
  out += '\n';
  return out;
}

std::string usage_text() {
  std::string out = version_text();
  out += '\n';
  out += base::text_format(TextId::UsageLine, {{"name", kProductName}});
  out += '\n';
  usage_option_line(out, TextId::UsageOptions,
                    {{"-h, --help", base::text_string(TextId::UsageHelp)},
                     {"-V, --version", base::text_string(TextId::UsageVersion)}});
  usage_option_line(
      out, TextId::UsageWindow,
      {{"--scale <n>",
        base::text_format(TextId::UsageScale, {{"min", kMinText}, {"max", kMaxText}})},
       {"--browser-user-data-dir <path>", base::text_string(TextId::UsageBrowserDir)}});
  const std::string variable_label = std::string(kScaleVariable) + "=<n>";
  usage_option_line(
      out, TextId::UsageEnvironment,
      {{variable_label, base::text_format(TextId::UsageSameAs, {{"option", "--scale"}})},
       {std::string(kPhoneVariable) + "=1", base::text_string(TextId::UsagePhone)}});
  out += '\n';
  out += base::text(TextId::UsageOptionWins);
  out += '\n';
  return out;
}

}  // namespace vexa::main
