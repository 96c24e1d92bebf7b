// Names each case of a parameterised test after its `name` field, so that a
// case shows by name and can be run alone (--gtest_filter=Suite/Test.Name),
// and prints the case by that name where a failure shows its parameter
// (GetParam() = EscapedTildeOpensNothing, not the case's bytes).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace paginex::testing {

struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return std::string(info.param.name);
  }
};

// Found for a test's cases where its file says `using paginex::testing::PrintTo;`
// in the namespace of its case types.
template <class Case>
  requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* out) {
  *out << std::string_view(c.name);
}

}  // namespace paginex::testing
