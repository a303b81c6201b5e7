// The channels on a fresh folder of the host that stands for the drive root, for the tests of
// the channels that read and write real files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/drive.h"
#include "base/errors.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"

namespace quorlen::testing {

// A fresh folder that stands for the drive root.
class HostTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every line of a file until atEnd; then a further read raises 62.
  std::vector<std::string> lines(const std::string& bytes) {
    put("IN.TXT", bytes);
    Channels ch(drive_);
    ch.openInput("C:\\IN.TXT", 1);
    std::vector<std::string> result;
    while (!ch.atEnd(1)) result.push_back(ch.readLine(1));
    EXPECT_EQ(testing::errorOf([&] { ch.readLine(1); }), kInputPastEnd);
    EXPECT_TRUE(ch.atEnd(1));
    return result;
  }

  testing::TempFolder folder_;
  std::filesystem::path root_ = folder_.path();
  HostDrive drive_{root_.string()};
};

}  // namespace quorlen::testing
