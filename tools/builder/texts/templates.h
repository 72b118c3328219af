// Sentence templates of the pools: choices "(a|b|c)" and slots "@place@", expanded with a
// seeded draw, so that the same sources always give the same sentences.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvbuild {

// splitmix64: a small generator whose sequence depends only on its seed.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed) {}
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

// Upper case of a code-page letter, the Hungarian ones included.
char UpperLetter(char ch);

// One piece of a template: literal bytes, a slot, or a choice among alternatives.
struct TemplateNode {
  enum class Kind { kText, kSlot, kChoice } kind = Kind::kText;
  std::string text;  // the bytes, or the slot's name ("place", "Aplace")
  std::vector<std::vector<TemplateNode>> alternatives;
};

struct SentenceTemplate {
  std::string where;  // file:line, for messages
  std::vector<TemplateNode> nodes;
};

// The slots a template may name, each also with a leading "A" for the definite article
// before it ("@Agame@": "az" or "a" by the filler's first letter).
const std::vector<std::string>& SlotNames();

// Parses one template (code-page bytes). Fails with the place and the reason: a "(" that is
// not closed, a ")" or "|" outside a choice, a slot not closed or not known.
bool ParseTemplate(std::string_view text, const std::string& where, SentenceTemplate* out,
                   std::string* error);

// How many different sentences the choices give, with every slot taken as one filler
// (capped at a billion).
uint64_t CountExpansions(const SentenceTemplate& t);

// The fillers of the slots of one article: drawn from the article's number, so that every
// walkthrough has its own places, items, foes and heroes.
struct SlotFillers {
  std::string title, game;
  std::vector<std::string> names, places, items, foes, heroes;
  std::vector<std::string> rooms;  // more places, not a slot: the rooms of the article's maps
};

// Name parts of a pool ("[placeparts]" …): each line a list of pieces; a name is one piece
// of each line in turn (two of the same line when there is only one).
struct NameParts {
  std::vector<std::vector<std::string>> place, item, foe, hero;
};

// Names that no other article of the same slot range shares: every name the parts can make,
// in an order fixed by seed, cut into runs of `count`; article n takes run n modulo the number
// of runs, so that consecutive article numbers never share a name.
std::vector<std::string> AllocateNames(const std::vector<std::vector<std::string>>& parts, int count, int article,
                                       uint64_t seed);

// "az" before a vowel, "a" before anything else.
std::string DefiniteArticle(std::string_view word);
// The name with its definite article before it, unless it begins with one of its own.
std::string WithDefiniteArticle(std::string_view name);

// One sentence: choices drawn, slots filled, the first letter in upper case.
std::string ExpandTemplate(const SentenceTemplate& t, const SlotFillers& fillers, Random* rng);

}  // namespace qvbuild
