// qvtool's reading of paged texts: markup taken out, colours as ANSI SGR, accent-blind search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvtool {

// The text colour that a paged text starts in, and the colour bytes' colours: txtread's
// foreground colours, which are the terminal's 16 colours.
constexpr int kStartColour = 11;

// A paged text (an article, the help) as UTF-8 lines through the code page: lines end
// at each CR (the LF after it stepped over), markup bytes and a picture link's digits are left
// out. With colour, each run of characters is preceded by the SGR of its colour and every line
// that set one ends with a reset, so each line stands on its own in a pager or a grep.
std::string PlainText(std::string_view text, bool colour);
std::vector<std::string> PlainLines(std::string_view text);

// The SGR sequence of a text colour (14 yellow, 11 cyan, 10 green as bright colours).
std::string Sgr(int colour);

// Lower case without accents: "Ő", "ö" and "o" all fold to "o". Answers false for text that is
// not valid UTF-8.
bool FoldForSearch(std::string_view utf8, std::u32string* folded);

// The lines (1-based) of an article that hold any of the folded words, when every word occurs
// somewhere in it; empty when a word is missing.
std::vector<int> MatchingLines(const std::vector<std::string>& lines,
                               const std::vector<std::u32string>& words);

}  // namespace qvtool
