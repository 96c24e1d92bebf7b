// paginex shot: runs the viewer on an emulated PC with a key script and a
// virtual clock, and prints the screen as the run leaves it.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "host/image/image_file.h"
#include "host/process/host_process.h"
#include "frontend/script/key_script.h"
#include "frontend/script/screen_dump.h"
#include "frontend/script/script_frontend.h"

namespace paginex::cli {
namespace {

constexpr char kUsage[] =
    "usage: paginex shot IMAGE [--keys SCRIPT] [--format text|attrs] [--mode N] [--safe]\n";

constexpr char kHelp[] =
    "Runs the viewer of the document image IMAGE on an emulated PC, types the key\n"
    "script into it and prints the screen when the viewer quits, or when the\n"
    "script is used up and the viewer waits for a key.\n"
    "\n"
    "  --keys SCRIPT    the keys to type, e.g. 'PgDn +8 \"word\" Enter Esc':\n"
    "                   key names (Esc Enter Backspace Tab Space Up Down Left\n"
    "                   Right PgUp PgDn Home End Ins Del F1..F10 Ctrl+A..Ctrl+Z\n"
    "                   Alt+A..Alt+Z Pad0..Pad9 PadDot), single characters,\n"
    "                   \"quoted text\" (\\\" and \\\\ inside), and +N to let N clock\n"
    "                   ticks pass (18.2 a second); no keys by default\n"
    "  --format FORMAT  text: 25 lines of 80 characters (UTF-8); attrs: 25 lines\n"
    "                   of 80 hexadecimal attributes; text by default\n"
    "  --mode N         the video mode the viewer finds, decimal or 0x hex;\n"
    "                   3 by default\n"
    "  --safe           for documents from untrusted sources: run no command\n"
    "                   (\"~/X\") and write no file (T asks nothing)\n"
    "  --help           show this help\n";

struct ShotArguments {
  std::string image;
  std::string keys;
  ScreenFormat format = ScreenFormat::kText;
  uint8_t mode = 3;
  bool safe = false;
};

struct ParsedArguments {
  std::optional<ShotArguments> arguments;  // none when --help was asked for
  std::string error;                       // a usage error
};

std::optional<ScreenFormat> ParseFormat(std::string_view text) {
  if (text == "text") return ScreenFormat::kText;
  if (text == "attrs") return ScreenFormat::kAttributes;
  return std::nullopt;
}

// 0 to 255, in decimal or with 0x in hexadecimal.
std::optional<uint8_t> ParseMode(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  uint8_t mode = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mode, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return mode;
}

// Sets the option `name` to `value`; returns a usage error, or "".
std::string ApplyOption(ShotArguments& arguments, std::string_view name, std::string_view value) {
  const std::string quoted = "\"" + std::string(value) + "\"";
  if (name == "--keys") {
    arguments.keys = value;
  } else if (name == "--format") {
    const std::optional<ScreenFormat> format = ParseFormat(value);
    if (!format) return "unknown format " + quoted + " (text or attrs)";
    arguments.format = *format;
  } else {
    const std::optional<uint8_t> mode = ParseMode(value);
    if (!mode) return "bad video mode " + quoted + " (0 to 255, or 0x00 to 0xFF)";
    arguments.mode = *mode;
  }
  return "";
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// Options take their value as "--name VALUE" or "--name=VALUE"; "--" ends
// the options.
ParsedArguments ParseArguments(int argc, char** argv) {
  ShotArguments arguments;
  bool have_image = false;
  bool options_done = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options_done || !IsOption(argument)) {
      if (have_image) return {std::nullopt, "more than one image given"};
      arguments.image = argument;
      have_image = true;
      continue;
    }
    if (argument == "--") {
      options_done = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") return {};
    if (argument == "--safe") {
      arguments.safe = true;
      continue;
    }
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (name != "--keys" && name != "--format" && name != "--mode") {
      return {std::nullopt, "unknown option " + std::string(argument)};
    }
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    }
    if (!value) return {std::nullopt, std::string(name) + " needs a value"};
    if (std::string error = ApplyOption(arguments, name, *value); !error.empty()) {
      return {std::nullopt, error};
    }
  }
  if (!have_image) return {std::nullopt, "no image given"};
  return {arguments, ""};
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "paginex shot: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int RunShot(int argc, char** argv) {
  const ParsedArguments parsed = ParseArguments(argc, argv);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  if (!parsed.arguments) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  const ShotArguments& arguments = *parsed.arguments;

  ParsedKeyScript script = ParseKeyScript(arguments.keys);
  if (!script.error.empty()) return UsageError(script.error);

  const LoadResult loaded = LoadImageFile(arguments.image);
  if (!loaded.image) {
    std::fprintf(stderr, "paginex shot: %s: %s\n", arguments.image.c_str(), loaded.error.c_str());
    return 1;
  }

  ScriptOptions options;
  options.video_mode = arguments.mode;
  options.viewer.safe = arguments.safe;
  // Commands of the document run through the host's shell unless COMSPEC
  // names another interpreter.
  options.environment = DosEnvironmentFromHost(environ);
  ScriptRun run(*loaded.image, std::move(script.events), options);
  run.Run();

  const std::string screen = DumpScreen(run.Pc(), arguments.format);
  if (std::fwrite(screen.data(), 1, screen.size(), stdout) != screen.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "paginex shot: cannot write the screen: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace paginex::cli
