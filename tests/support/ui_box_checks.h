#pragma once
// Checks on the boxes a UI batch recorded during a frame: no two lines of text overlap, and nothing
// leaves the framebuffer. Attach a record to the batch (batch.record = &boxes), draw the frame,
// then ask.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/ui_box_record.h"

namespace testsupport {

// One line per pair of text boxes that overlap ("\"A\" (x,y wxh) overlaps \"B\" (...)"). Boxes
// that only touch do not overlap, and a text's shadow (the same text at most 2 px away) is not
// counted against it.
std::vector<std::string> OverlappingTexts(const render::UiBoxRecord& boxes);

// One line per box of any kind that reaches past [0, width) x [0, height).
std::vector<std::string> BoxesOutside(const render::UiBoxRecord& boxes, float width, float height);

// Success when no text overlaps another and no box leaves the framebuffer; otherwise every fault,
// one a line.
testing::AssertionResult FitsFramebuffer(const render::UiBoxRecord& boxes, float width, float height);

// "\"TEXT\" (x,y wxh)" or "rect (x,y wxh)": how the lines above name a box.
std::string DescribeBox(const render::UiBox& box);

}  // namespace testsupport
