#include "toolstart/same_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// Runs in a folder of its own, so that relative names mean something.
class SameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::TempDir() + "same_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(&name[0]), nullptr);
    directory_ = name;
    ASSERT_NE(::getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(::chdir(directory_.c_str()), 0);
    ASSERT_EQ(::mkdir("sub", 0755), 0);
    std::ofstream("net.xml") << "<petrinet/>\n";
    ASSERT_EQ(::symlink("net.xml", "alias.xml"), 0);
  }
  void TearDown() override {
    ::unlink("alias.xml");
    ::unlink("net.xml");
    ::rmdir("sub");
    ASSERT_EQ(::chdir(previous_), 0);
    ::rmdir(directory_.c_str());
  }

  std::string directory_;
  char previous_[4096];
};

TEST_F(SameFileTest, Table) {
  const struct {
    std::string a, b;
    bool same;
  } kRows[] = {
      // Both exist: the same object, however it is reached.
      {"net.xml", "net.xml", true},
      {"net.xml", "./sub/../net.xml", true},
      {"alias.xml", "net.xml", true},
      {"net.xml", "sub", false},
      // One exists: the other is a different name.
      {"net.xml", "net.log", false},
      // Neither exists: the same name in the same folder.
      {"net.log", "net.log", true},
      {"./net.log", "net.log", true},
      {directory_ + "/net.log", "net.log", true},
      {"sub/../net.log", "net.log", true},
      {"sub/net.log", "net.log", false},
      {"net.log", "net.txt", false},
      // A folder that is missing leaves the text to compare.
      {"missing/net.log", "missing/net.log", true},
      {"missing/net.log", "missing/../net.log", false},
  };
  for (const auto& row : kRows)
    EXPECT_EQ(same_file(row.a, row.b), row.same) << row.a << " " << row.b;
}

}  // namespace
