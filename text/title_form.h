// The spaced capitals in which both readers show a main-menu item's title.
#pragma once

#include <string>

// "∙" then every character upper-cased (a..z only) followed by "∙"; at most 255 bytes.
std::string SpacedCaps(const std::string& text);
