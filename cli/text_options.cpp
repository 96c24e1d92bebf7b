#include "cli/text_options.h"

#include <charconv>
#include <cstdio>

#include "host/input/input_file.h"

namespace paginex::cli {
namespace {

Applied SetEncoding(std::string_view value, converter::ConversionOptions& conversion) {
  if (value == "utf8" || value == "utf-8" || value == "UTF-8") {
    conversion.encoding = converter::Encoding::kUtf8;
  } else if (value == "cp437") {
    conversion.encoding = converter::Encoding::kCp437;
  } else {
    return UsageError("encoding '" + std::string(value) + "' is neither utf8 nor cp437");
  }
  return std::nullopt;
}

Applied SetTabSize(std::string_view value, converter::ConversionOptions& conversion) {
  unsigned size = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, size);
  if (error != std::errc() || stop != end || size < 1 || size > converter::kMaxTabSize) {
    return UsageError("tab size '" + std::string(value) + "' is not a number from 1 to " +
                      std::to_string(converter::kMaxTabSize));
  }
  conversion.tab_size = size;
  return std::nullopt;
}

}  // namespace

const char kTextOptionsHelp[] =
    "\n"
    "Text options:\n"
    "  --encoding NAME     utf8 (the default): each character becomes the code page\n"
    "                      437 byte of its glyph; cp437: the bytes are taken as\n"
    "                      they are\n"
    "  --substitute        characters code page 437 lacks become look-alikes (quotes,\n"
    "                      dashes, ellipsis, spaces) or \"?\" instead of being refused\n"
    "  --plain             show the text exactly as written: no tilde starts an escape\n"
    "  --tab-size N        tabs reach the next multiple of N columns (default 8)\n"
    "  --quiet             no warnings\n"
    "\n"
    "Line ends become CR LF, and the last line is ended too. A form feed is dropped,\n"
    "so a line that held only a form feed stays an empty line.\n";

void AddTextOptions(std::vector<Option>& table, TextOptions& options) {
  converter::ConversionOptions& conversion = options.document.conversion;
  table.push_back(Value({"--encoding"}, [&conversion](std::string_view value) {
    return SetEncoding(value, conversion);
  }));
  table.push_back(Value({"--tab-size"}, [&conversion](std::string_view value) {
    return SetTabSize(value, conversion);
  }));
  table.push_back(Flag({"--substitute"}, conversion.substitute));
  table.push_back(Flag({"--plain"}, conversion.plain));
  table.push_back(Flag({"--quiet"}, options.quiet));
}

void PrintWarnings(std::string_view command, const std::string& input,
                   const std::vector<std::string>& warnings, const TextOptions& options) {
  if (options.quiet) return;
  for (const std::string& warning : warnings) {
    const std::string line = std::string(command) + ": " + InputName(input) + ": " + warning + "\n";
    std::fputs(line.c_str(), stderr);
  }
}

}  // namespace paginex::cli
