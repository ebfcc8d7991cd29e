// kordrv_nw on the inputs that the fuzz targets (or their oracles) turned
// up, kept in tests/tools/fixtures/fuzz/. Each one is re-plotted (VORM) and
// rewritten for a PostScript printer (POST S=0.5): the driver ends by itself
// with status 0 or 1, and a rewrite it reports as done is again a file of
// the library, which the driver takes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::Install;
using tooltest::kordrv;
using tooltest::lines_of;
using tooltest::slurp;
using tooltest::spit;

std::vector<std::string> fixtures() {
  std::vector<std::string> names;
  for (const auto &e :
       std::filesystem::directory_iterator(std::string(tooltest::kFixtures) + "/fuzz")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void expect_ended_by_itself(const tooltest::Result &r, const char *job) {
  EXPECT_FALSE(r.timed_out) << job;
  EXPECT_EQ(r.signal, 0) << job << "\n" << r.out;
  EXPECT_TRUE(r.status == 0 || r.status == 1) << job << ": " << r.status << "\n" << r.out;
}

class FuzzFound : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzFound, EndsByItselfAndWritesOnlyWholeFiles) {
  Install in;
  const std::string input = "./" + GetParam();  // never read as an option
  spit(input, slurp(std::string(tooltest::kFixtures) + "/fuzz/" + GetParam()));
  ASSERT_FALSE(slurp(input).empty());

  expect_ended_by_itself(kordrv({input, "VORM", "F=replot.met"}, "", 30), "VORM");

  const tooltest::Result r = kordrv({input, "POST", "S=0.5", "F=rewrite.psc"}, "", 30);
  expect_ended_by_itself(r, "POST S=0.5");
  if (r.status != 0) return;
  ASSERT_TRUE(exists("rewrite.psc")) << r.out;
  const std::vector<std::string> head = lines_of(slurp("rewrite.psc"));
  ASSERT_GE(head.size(), 3u);
  EXPECT_EQ(head[1].rfind("%%BoundingBox: ", 0), 0u) << head[1];
  EXPECT_NE(head[2].find("%%Creator: KORVAL"), std::string::npos) << head[2];
  const tooltest::Result back = kordrv({"rewrite.psc", "VORM", "F=back.met"}, "", 30);
  EXPECT_EQ(back.status, 0) << back.out;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FuzzFound, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                           std::string name = info.param;
                           for (char &c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
