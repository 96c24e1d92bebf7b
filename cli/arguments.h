// The one argument scanner of the paginex tool. A subcommand lists its
// options in a table, one row each; the scanner reads the arguments against
// it, so every subcommand takes its options the same way:
//   - options before, between or after the operands;
//   - "--name VALUE" or "--name=VALUE", and "-n VALUE" for a short name;
//   - "--" ends the options, and "-" alone is an operand;
//   - "-h" and "--help" ask for the subcommand's help.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/failure.h"

namespace paginex::cli {

// The arguments after the subcommand's name.
using Arguments = std::span<char* const>;

// What an option's handler says of its value: nothing when it is taken, or
// the failure (a usage error naming what is wrong with it).
using Applied = std::optional<Failure>;

struct Option {
  std::vector<std::string_view> names;  // "--output", and "-o" if it has a short name
  bool takes_value;
  std::function<Applied(std::string_view value)> apply;  // a flag's value is ""
};

// A flag: sets `flag` when it is given.
Option Flag(std::initializer_list<std::string_view> names, bool& flag);
// An option whose value is taken as it is.
Option Value(std::initializer_list<std::string_view> names, std::string& value);
// An option whose value `apply` checks and takes.
Option Value(std::initializer_list<std::string_view> names,
             std::function<Applied(std::string_view value)> apply);

struct Scanned {
  std::vector<std::string> operands;
  bool help = false;  // -h or --help: the caller shows its help and does nothing else
};

// Reads `arguments` against `options`; fails on an unknown option, a value
// missing or given to a flag, or the first value an option refuses.
std::optional<Failure> ScanArguments(Arguments arguments, std::span<const Option> options,
                                     Scanned& scanned);

// The operand of a subcommand that takes exactly one; `what` names it in the
// messages ("no image given").
std::optional<Failure> OneOperand(const Scanned& scanned, std::string_view what,
                                  std::string& operand);
// The same for a subcommand whose one operand may be left out.
std::optional<Failure> OptionalOperand(const Scanned& scanned, std::string_view what,
                                       std::optional<std::string>& operand);

}  // namespace paginex::cli
