#include "cli/arguments.h"

#include <algorithm>

namespace paginex::cli {
namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

const Option* Find(std::span<const Option> options, std::string_view name) {
  for (const Option& option : options) {
    if (std::ranges::find(option.names, name) != option.names.end()) return &option;
  }
  return nullptr;
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

Option Flag(std::initializer_list<std::string_view> names, bool& flag) {
  return {names, false, [&flag](std::string_view) {
            flag = true;
            return Applied{};
          }};
}

Option Value(std::initializer_list<std::string_view> names, std::string& value) {
  return {names, true, [&value](std::string_view given) {
            value = given;
            return Applied{};
          }};
}

Option Value(std::initializer_list<std::string_view> names,
             std::function<Applied(std::string_view value)> apply) {
  return {names, true, std::move(apply)};
}

std::optional<Failure> ScanArguments(Arguments arguments, std::span<const Option> options,
                                     Scanned& scanned) {
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (options_ended || !IsOption(argument)) {
      scanned.operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      scanned.help = true;
      continue;
    }
    // Only a long option carries its value after "=".
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : argument.npos;
    const std::string_view name = argument.substr(0, equals);
    const Option* option = Find(options, name);
    if (option == nullptr) return UsageError("unknown option " + Quoted(argument));
    std::string_view value;
    if (!option->takes_value) {
      if (equals != argument.npos) return UsageError("option " + Quoted(name) + " takes no value");
    } else if (equals != argument.npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return UsageError("option " + Quoted(name) + " needs a value");
    }
    if (Applied failure = option->apply(value)) return failure;
  }
  return std::nullopt;
}

std::optional<Failure> OneOperand(const Scanned& scanned, std::string_view what,
                                  std::string& operand) {
  if (scanned.operands.empty()) return UsageError("no " + std::string(what) + " given");
  std::optional<std::string> only;
  if (std::optional<Failure> failure = OptionalOperand(scanned, what, only)) return failure;
  operand = *only;
  return std::nullopt;
}

std::optional<Failure> OptionalOperand(const Scanned& scanned, std::string_view what,
                                       std::optional<std::string>& operand) {
  if (scanned.operands.size() > 1) {
    return UsageError("more than one " + std::string(what) + " given (" +
                      Quoted(scanned.operands[1]) + ")");
  }
  if (!scanned.operands.empty()) operand = scanned.operands.front();
  return std::nullopt;
}

}  // namespace paginex::cli
