#pragma once
// Checks on the boxes a UI batch recorded during a frame: no two lines of text overlap, each text
// stays inside its own button or panel, and nothing leaves the framebuffer. Attach a record to the batch (batch.record = &boxes), draw the frame,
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

// One line per text that does not lie wholly inside its own box, not touching its sides: the
// smallest filled or outlined rectangle that holds the text's middle (a button, a plate, a panel).
// A text whose middle lies in no rectangle has no box of its own and is not counted.
std::vector<std::string> TextsOutsideTheirBoxes(const render::UiBoxRecord& boxes);

// Success when the text line `text` was drawn over a dark plate of its own: a filled rectangle drawn
// before it, around it whole, near black (no colour channel above 0x30) and at least 70 % opaque.
testing::AssertionResult OnDarkPlate(const render::UiBoxRecord& boxes, const std::string& text);

// Success when no text leaves its own box; otherwise every fault, one a line.
testing::AssertionResult TextsFitTheirBoxes(const render::UiBoxRecord& boxes);

// Success when no text overlaps another and no box leaves the framebuffer; otherwise every fault,
// one a line.
testing::AssertionResult FitsFramebuffer(const render::UiBoxRecord& boxes, float width, float height);

// One line per text drawn on a fill that reads below 4.5:1 against it (the web's accessibility
// guidelines' contrast ratio, alpha not counted in the text). The fill is what the filled rectangles
// drawn before the text and around it whole make together, each blended over the ones before by its
// alpha in linear light, as the frame blends them, the first over a white world and over a black
// one (the worse counts); a sheet cell drawn over them under the text's middle makes it a label on a
// picture, not counted; so is a text's shadow. An opaque text with no fill under it stands on the
// world, where no colour reads, and is a fault too.
std::vector<std::string> LabelsBelowContrast(const render::UiBoxRecord& boxes);

// Success when every label reads on its fill at 4.5:1 at least; otherwise every fault, one a line.
testing::AssertionResult LabelsReadOnTheirFills(const render::UiBoxRecord& boxes);

// "\"TEXT\" (x,y wxh)" or "rect (x,y wxh)": how the lines above name a box.
std::string DescribeBox(const render::UiBox& box);

}  // namespace testsupport
