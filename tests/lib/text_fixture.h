// Test fixture of the text tests: a plot opened by korini in a temporary
// directory, the message stream captured, and the pen stream that reaches
// xjdraw recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "text/text.h"
#include "tmpdir.h"

class TextPlot : public ::testing::Test {
 protected:
  void SetUp() override { open_plot("VORM"); }
  void TearDown() override {
    qqxtap(nullptr);
    if (g_ivray.nlevel != 0) korfin();
    msg_.reset();
  }
  // Opens the plot on another device (the fixture's plot is closed first).
  void open_plot(const char *device, const char *page = nullptr) {
    qqxtap(nullptr);
    if (g_ivray.nlevel != 0) korfin();
    msg_.reset();
    metafl(device);
    if (page) setpag(page);
    korini();
    msg_.emplace();
    g_pens.clear();
    qqxtap(record);
  }
  // The pens that reached the device since the last clear, buffer flushed.
  std::vector<Pen> pens() {
    qqstrk();
    return g_pens;
  }
  void clear_pens() {
    qqstrk();
    g_pens.clear();
  }
  // The pens of one text drawn at (x, y).
  std::vector<Pen> pens_of(const std::string &text, int x, int y) {
    clear_pens();
    messag(text.c_str(), x, y);
    return pens();
  }
  std::string messages() { return msg_->text(); }

  TempDir dir_;
  std::optional<MessageCapture> msg_;
};

inline void expect_same_pens(const std::vector<Pen> &a, const std::vector<Pen> &b,
                             float tol = 1e-3f) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].pen, b[i].pen) << "point " << i;
    EXPECT_NEAR(a[i].x, b[i].x, tol) << "point " << i;
    EXPECT_NEAR(a[i].y, b[i].y, tol) << "point " << i;
  }
}
