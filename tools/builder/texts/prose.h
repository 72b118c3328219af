// The running prose of a built text, as a reader meets it: paragraphs and their sentences,
// apart from tables, maps, frames and headings. The repetition limits count these.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvbuild {

// A paragraph longer than this many drawn characters must not appear twice in the issue; a
// sentence longer than kSentenceLimit not more than kSentenceRepeats times.
constexpr int kParagraphLimit = 80;
constexpr int kSentenceLimit = 40;
constexpr int kSentenceRepeats = 2;

struct ProseParagraph {
  std::string text;  // its lines joined by single spaces, markup left out
  int line = 0;      // its first line in the text, from 1
};

// The paragraphs of a text (code-page bytes, CR LF lines): runs of lines that hold words,
// not drawing characters, aligned columns or dotted leaders.
std::vector<ProseParagraph> ProseParagraphs(std::string_view text);

// The words of a paragraph joined by single spaces, markup left out: the form the limits compare.
std::string ProseKey(std::string_view paragraph);

// A paragraph's sentences: it splits after ". ", "! " and "? " where a capital follows.
std::vector<std::string> Sentences(std::string_view paragraph);

// What the issue has used so far, counted as the limits count it.
struct IssueUsage {
  std::unordered_map<std::string, int> sentences;  // sentences longer than kSentenceLimit
  std::unordered_set<std::string> paragraphs;      // paragraphs longer than kParagraphLimit
  // Counts the prose of one more text.
  void AddText(std::string_view text);
  int SentenceCount(const std::string& key) const {
    const auto found = sentences.find(key);
    return found == sentences.end() ? 0 : found->second;
  }
};

}  // namespace qvbuild
