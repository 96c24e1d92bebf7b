// Names each case of a parameterised test after its `name` field, so that a
// case shows by name and can be run alone (--gtest_filter=Suite/Test.Name).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace paginex::testing {

struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace paginex::testing
