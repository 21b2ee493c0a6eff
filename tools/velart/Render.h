// velart render: a document painted as the window shows it, into a PNG picture, an SVG or a PDF.
#pragma once

#include <string>
#include <vector>

// args: IN OUT [--format png|svg|pdf] [--scale PERCENT] [--size WxH] [--page N]. Returns the exit
// status.
int RenderCommand(const std::vector<std::string>& args);
