// velart render: a document's active scheme painted into a PNG, as the window shows it.
#pragma once

#include <string>
#include <vector>

// args: IN OUT.png [--scale PERCENT] [--size WxH]. Returns the exit status.
int RenderCommand(const std::vector<std::string>& args);
