#pragma once

#include <string>

namespace Korvane {

// Qt states a vector picture's size rounded (an SVG's in millimetres of six digits, a PDF
// page's in whole points), so that a renderer at 96 dpi makes a picture of 1525 pixels one
// pixel wider. These state it exactly in the first bytes of the file. Each returns false
// while `head` does not yet hold all it changes, and throws std::runtime_error when what it
// holds cannot be changed.

// The SVG root element's width and height in CSS pixels of 1/96 inch.
bool stateSvgPixelSize(std::string& head, int width, int height);

// The PDF page's media box: exactly width x height pixels at 96 dpi, over what the page
// shows (Qt places the picture's top edge at the top of its rounded page), written in the
// bytes it took before so that the offsets in the file's cross-reference table stay true.
bool statePdfMediaBox(std::string& head, int width, int height);

} // namespace Korvane
