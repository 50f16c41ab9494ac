#pragma once
#include <string>

#include "tools/art/Canvas.h"

// Renders SVG text into a canvas of the given size with librsvg: the document's viewport is
// stretched or fitted to the canvas as its own preserveAspectRatio says. Same text and size,
// same pixels: the content build stays byte-identical.
namespace content {

bool renderSvg(const std::string& svg, Canvas& canvas, std::string& error);

}  // namespace content
