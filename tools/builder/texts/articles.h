// The article generator: magazine articles laid out from a section's pool of written paragraphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/builder/texts/prose.h"
#include "tools/builder/texts/templates.h"

namespace qvbuild {

// How a section's generated articles look.
struct PoolStyle {
  int width = 70;          // wrap width of running text, drawn characters after the margin
  int headEvery = 3;       // a subheading after every n body paragraphs; 0 for none
  std::string box = "double";  // the title's frame: double, single or none
  std::vector<std::string> ratings;  // labels of a rating box (game tests)
  int blocks = 1;          // verbatim blocks from [blocks] per article, at most
  int blockEvery = 3;      // a block or a generated table after every n paragraphs
  std::vector<std::string> extras;   // generated blocks: map, pattern, chart, results
  size_t sizeMin = 4000, sizeMax = 9000;  // range of lengths when the directory is being chosen
  bool mix = false;        // a theme that also takes the section's own body paragraphs
  bool ordered = false;    // paragraphs and subheadings in the pool's order (a walkthrough's levels)
  std::string chartTitle;  // heading of the chart extra (code-page bytes); a default when empty
  std::string separator;   // a centred line between body paragraphs (code-page bytes), or none
  std::vector<std::string> borrow;  // pools ("3" or "10 Kódok:") whose body paragraphs follow this one's
  int composeMin = 3, composeMax = 6;  // templates in a composed paragraph (1 1: each template a whole joke)
};

// A section's pool: the whole sentences and paragraphs that its generated articles are
// made of, all in code-page bytes with their markup.
struct ArticlePool {
  std::string where;
  PoolStyle style;
  std::vector<std::string> authors;
  std::vector<std::string> heads;  // subheadings
  std::vector<std::string> names;  // names for result tables and charts
  std::vector<std::string> open, body, close;  // paragraphs
  std::vector<std::vector<std::string>> blocks;  // pre-formatted lines, kept as they are
  std::vector<std::string> borrowed;  // other pools' body paragraphs, taken when this one's run out
  std::vector<SentenceTemplate> sentences;  // [sentences]: templates that paragraphs are composed of
  std::vector<SentenceTemplate> spare;      // a theme's section's templates, for when its own run out
  NameParts parts;  // [placeparts], [itemparts], [foeparts], [heroparts]
};

// A section's pool file: the section's own parts and themes, parts whose articles are chosen
// by the start of their title ("[body Pascal]" serves "Pascal 1: változók"). A theme takes
// whatever it does not give itself from the section's parts.
struct SectionPool {
  ArticlePool general;
  std::vector<std::pair<std::string, ArticlePool>> themes;  // key (code-page bytes), pool

  // The theme named by key when there is one, else the theme with the longest key that
  // starts the title, else the section's own parts.
  const ArticlePool& For(std::string_view title, std::string_view key = {}) const;
  bool Has(std::string_view key) const;
  std::vector<const ArticlePool*> All() const;
};

bool ParseSectionPool(std::string_view source, const std::string& where, SectionPool* pool,
                      std::string* error);

// What one generated article is to be.
struct ArticleRequest {
  int article = 0;           // article number, 1 … 208
  std::string title;         // the catalogue title, code-page bytes
  std::vector<int> pictures; // pictures to place in the text (link, then blank lines under it)
  size_t size = 0;           // exact number of bytes
  int variant = 0;           // another deterministic draw of the same article
  const IssueUsage* issued = nullptr;  // the prose of the texts before it, which it must not repeat
};

// The fillers of an article's slots: its title, the pool's names, and places, items, foes
// and heroes of its own made from the pool's name parts with the article's number as seed.
SlotFillers FillersFor(const ArticlePool& pool, int article, const std::string& title);

// Size of a picture that articles may link to (width, height in pixels); {0, 0} for others.
struct PictureSize {
  int width = 0, height = 0;
};
PictureSize LinkedPictureSize(int picture);

// Tracks how often each pool paragraph was used, so that a section's articles share them out
// evenly. Articles are generated in catalogue order with one tracker per section.
struct PoolUsage {
  std::vector<int> open, body, close, blocks, heads, borrowed, sentences, spare;
};

// Lays out the article to exactly request.size bytes. Fails with a message when the pool
// cannot fill it (too little text, or a size too small for the title and the ending).
// What the layout had to do to reach the size: a paragraph twice because the pool ran out,
// and the bytes of empty lines and rule that fill the end.
struct ArticleFit {
  size_t filler = 0;
  int composed = 0;     // paragraphs composed from sentence templates
  int repeated = 0;     // paragraphs printed again because the pool had no fresh ones left
  int sameTemplate = 0; // composed sentences from a template that the article had used already
};
bool GenerateArticle(const ArticlePool& pool, const ArticleRequest& request, PoolUsage* usage,
                     std::string* text, std::string* error, ArticleFit* fit = nullptr);

}  // namespace qvbuild
