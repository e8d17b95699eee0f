// The install script tests' fixture: a description of three applications
// in the engine's one model, a script host with the real engine, and what
// the scripts said (DebugMessage lines) and showed (message boxes).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "update/script/inst_host.h"

namespace updtest {

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a script text (UTF-8) in the host; execute's result.
  bool run(const std::string& script);
  // The texts the scripts gave DebugMessage, in order.
  std::vector<std::string> said() const;
  // The texts of the message boxes shown so far.
  std::vector<std::string> boxes() const;
  // The error list's critical entries, without their "!".
  std::vector<std::string> criticals() const;

  CInstHost host;
};

}  // namespace updtest
