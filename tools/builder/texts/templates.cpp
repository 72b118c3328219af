// Sentence templates: parsing, counting and seeded expansion.
#include "tools/builder/texts/templates.h"

#include <algorithm>
#include <set>

namespace qvbuild {
namespace {

constexpr uint64_t kCountCap = 1000000000ull;

bool IsVowel(uint8_t b) {
  switch (b) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
    case 'A': case 'E': case 'I': case 'O': case 'U':
    case 0xA0: case 0x82: case 0xA1: case 0xA2: case 0x94: case 0x93: case 0xA3: case 0x81: case 0x96:  // á é í ó ö ő ú ü ű
    case 0x8F: case 0x90: case 0x8D: case 0x95: case 0x99: case 0xA7: case 0x97: case 0x9A: case 0x98:  // Á É Í Ó Ö Ő Ú Ü Ű
      return true;
    default:
      return false;
  }
}

struct Parser {
  std::string_view text;
  const std::string& where;
  std::string* error;
  size_t at = 0;

  bool Fail(const std::string& why) {
    *error = where + ": " + why + " (at character " + std::to_string(at + 1) + ")";
    return false;
  }

  // A sequence up to the end, or up to a "|" or ")" of the enclosing choice (depth > 0).
  bool Sequence(int depth, std::vector<TemplateNode>* out) {
    std::string literal;
    auto flush = [&] {
      if (!literal.empty()) out->push_back({TemplateNode::Kind::kText, literal, {}});
      literal.clear();
    };
    while (at < text.size()) {
      const char ch = text[at];
      if (ch == '|' || ch == ')') {
        if (depth == 0) return Fail(ch == '|' ? "a \"|\" outside a choice" : "a \")\" without its \"(\"");
        break;
      }
      if (ch == '@') {
        const size_t close = text.find('@', at + 1);
        if (close == std::string_view::npos) return Fail("a slot \"@\" not closed");
        const std::string name(text.substr(at + 1, close - at - 1));
        const auto& names = SlotNames();
        if (std::find(names.begin(), names.end(), name) == names.end())
          return Fail("unknown slot \"@" + name + "@\"");
        flush();
        out->push_back({TemplateNode::Kind::kSlot, name, {}});
        at = close + 1;
        continue;
      }
      if (ch == '(') {
        ++at;
        std::vector<std::vector<TemplateNode>> alternatives(1);
        for (;;) {
          if (!Sequence(depth + 1, &alternatives.back())) return false;
          if (at >= text.size()) return Fail("a \"(\" not closed");
          if (text[at] == ')') break;
          ++at;  // "|"
          alternatives.emplace_back();
        }
        ++at;  // ")"
        flush();
        if (alternatives.size() == 1) {
          // Parentheses without a choice are text.
          out->push_back({TemplateNode::Kind::kText, "(", {}});
          out->insert(out->end(), alternatives[0].begin(), alternatives[0].end());
          out->push_back({TemplateNode::Kind::kText, ")", {}});
        } else {
          out->push_back({TemplateNode::Kind::kChoice, {}, std::move(alternatives)});
        }
        continue;
      }
      literal += ch;
      ++at;
    }
    flush();
    return true;
  }
};

uint64_t Count(const std::vector<TemplateNode>& nodes) {
  uint64_t n = 1;
  for (const TemplateNode& node : nodes) {
    if (node.kind != TemplateNode::Kind::kChoice) continue;
    uint64_t sum = 0;
    for (const auto& alternative : node.alternatives) sum = std::min(kCountCap, sum + Count(alternative));
    n = std::min(kCountCap, n * std::max<uint64_t>(1, sum));
  }
  return n;
}

const std::string& Pick(const std::vector<std::string>& list, const std::string& fallback, Random* rng) {
  if (list.empty()) return fallback;
  return list[static_cast<size_t>(rng->Below(static_cast<int>(list.size())))];
}

void Expand(const std::vector<TemplateNode>& nodes, const SlotFillers& f, Random* rng, std::string* out) {
  for (const TemplateNode& node : nodes) {
    if (node.kind == TemplateNode::Kind::kText) {
      *out += node.text;
    } else if (node.kind == TemplateNode::Kind::kChoice) {
      Expand(node.alternatives[static_cast<size_t>(rng->Below(static_cast<int>(node.alternatives.size())))], f, rng, out);
    } else {
      const bool article = node.text.size() > 1 && node.text[0] == 'A';
      const std::string slot = article ? node.text.substr(1) : node.text;
      std::string value;
      if (slot == "title") value = f.title;
      else if (slot == "game") value = f.game;
      else if (slot == "name") value = Pick(f.names, f.title, rng);
      else if (slot == "place") value = Pick(f.places, f.title, rng);
      else if (slot == "item") value = Pick(f.items, f.title, rng);
      else if (slot == "foe") value = Pick(f.foes, f.title, rng);
      else if (slot == "hero") value = Pick(f.heroes, f.title, rng);
      else if (slot == "n") value = std::to_string(2 + rng->Below(8));
      else if (slot == "year") value = std::to_string(1990 + rng->Below(6));
      else if (slot == "kb") value = std::to_string(64 * (1 + rng->Below(24)));
      *out += article ? WithDefiniteArticle(value) : value;
    }
  }
}

}  // namespace

char UpperLetter(char ch) {
  const uint8_t b = static_cast<uint8_t>(ch);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
  switch (b) {
    case 0xA0: return '\x8F';  // á
    case 0x82: return '\x90';  // é
    case 0xA1: return '\x8D';  // í
    case 0xA2: return '\x95';  // ó
    case 0x94: return '\x99';  // ö
    case 0x93: return '\xA7';  // ő
    case 0xA3: return '\x97';  // ú
    case 0x81: return '\x9A';  // ü
    case 0x96: return '\x98';  // ű
    default: return ch;
  }
}

const std::vector<std::string>& SlotNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> base{"title", "name", "game", "place", "item", "foe", "hero"};
    std::vector<std::string> all = base;
    for (const std::string& b : base) all.push_back("A" + b);
    for (const char* plain : {"n", "year", "kb"}) all.push_back(plain);
    return all;
  }();
  return names;
}

bool ParseTemplate(std::string_view text, const std::string& where, SentenceTemplate* out, std::string* error) {
  out->where = where;
  out->nodes.clear();
  Parser parser{text, where, error};
  if (!parser.Sequence(0, &out->nodes)) return false;
  if (out->nodes.empty()) {
    *error = where + ": an empty template";
    return false;
  }
  return true;
}

uint64_t CountExpansions(const SentenceTemplate& t) { return Count(t.nodes); }

std::string DefiniteArticle(std::string_view word) {
  return !word.empty() && IsVowel(static_cast<uint8_t>(word[0])) ? "az" : "a";
}

std::string WithDefiniteArticle(std::string_view name) {
  // A title that begins with its own article ("A Hét Kard", "Az Acélsas") takes no second one.
  for (std::string_view own : {"A ", "Az "})
    if (name.substr(0, own.size()) == own) return std::string(name);
  return DefiniteArticle(name) + " " + std::string(name);
}

std::vector<std::string> AllocateNames(const std::vector<std::vector<std::string>>& parts, int count, int article,
                                       uint64_t seed) {
  std::vector<std::string> all;
  if (parts.empty() || count <= 0) return all;
  const size_t pieces = parts.size() == 1 ? 2 : parts.size();
  std::vector<size_t> at(pieces, 0);
  std::set<std::string> seen;
  for (;;) {
    std::string name;
    for (size_t k = 0; k < pieces; ++k) {
      const std::vector<std::string>& line = parts[parts.size() == 1 ? 0 : k];
      if (!line.empty()) name += line[at[k]];
    }
    if (!name.empty()) {
      name[0] = UpperLetter(name[0]);
      if (seen.insert(name).second) all.push_back(name);
    }
    size_t k = pieces;
    while (k-- > 0) {
      const size_t size = parts[parts.size() == 1 ? 0 : k].size();
      if (++at[k] < size) break;
      at[k] = 0;
    }
    if (k == static_cast<size_t>(-1)) break;
  }
  Random rng(seed);
  for (size_t i = all.size(); i > 1; --i) std::swap(all[i - 1], all[static_cast<size_t>(rng.Below(static_cast<int>(i)))]);
  const size_t runs = std::max<size_t>(1, all.size() / static_cast<size_t>(count));
  const size_t first = static_cast<size_t>(article) % runs * static_cast<size_t>(count);
  std::vector<std::string> out;
  for (size_t k = first; k < all.size() && out.size() < static_cast<size_t>(count); ++k) out.push_back(all[k]);
  return out;
}

std::string ExpandTemplate(const SentenceTemplate& t, const SlotFillers& fillers, Random* rng) {
  std::string out;
  Expand(t.nodes, fillers, rng, &out);
  // Choices leave double spaces where an empty alternative stood between two words.
  std::string tidy;
  for (char ch : out)
    if (!(ch == ' ' && (tidy.empty() || tidy.back() == ' '))) tidy += ch;
  while (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  if (!tidy.empty()) tidy[0] = UpperLetter(tidy[0]);
  return tidy;
}

}  // namespace qvbuild
