// Builds every chunk of the text archive from issue/, packs it and fits it to the ChunkDirectory.
#include "tools/builder/texts/build_texts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <span>

#include "archive/issue_tables.h"
#include "archive/unpack.h"
#include "tools/builder/texts/articles.h"
#include "tools/builder/texts/notation.h"
#include "tools/builder/texts/screens.h"
#include "tools/common/build_jobs.h"
#include "tools/packer/packer.h"

namespace qvbuild {
namespace {

constexpr int kVariants = 16;  // draws of a generated article tried before the build gives up
constexpr size_t kTextBufferBytes = 60000;
// The largest size the plan gives a generated article: well under chunk 161, the largest.
constexpr size_t kLargestPlanned = 24000;

// Sums that the directory's printed rows fix for the rows chosen from the content.
constexpr uint32_t kPackedSumLow = 590360;   // chunks 21 … 160
constexpr uint32_t kPackedSumHigh = 225670;  // chunks 162 … 226
constexpr uint32_t kFreeUnpackedSum = 1542815;

// Rows whose values the readers' documentation prints: they never move.
bool FixedRow(int n) { return n <= 20 || n == 161 || n == 227; }

std::string Two(int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); }

std::vector<uint8_t> PackBytes(const std::string& text) {
  return qvpack::Pack(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string ChunkName(int n) {
  if (n >= kFirstArticleChunk) return "chunk " + std::to_string(n) + " (article " + std::to_string(n - kFirstArticleChunk + 1) + ")";
  return "chunk " + std::to_string(n);
}

// The stream decodes to exactly the text, reading nothing past its budget.
bool CheckStream(int n, const std::string& text, const std::vector<uint8_t>& packed, size_t budget,
                 std::string* error) {
  std::vector<uint8_t> padded(packed);
  padded.resize(std::max(budget, packed.size()), 0);
  std::vector<uint8_t> out(kTextBufferBytes);
  const UnpackResult r = UnpackChunk(padded.data(), static_cast<uint32_t>(budget), out.data(),
                                     static_cast<uint32_t>(out.size()));
  if (!r.complete || r.produced != text.size() || r.consumed > budget ||
      std::memcmp(text.data(), out.data(), text.size()) != 0) {
    *error = ChunkName(n) + ": the packed stream does not unpack to its text (produced " +
             std::to_string(r.produced) + " of " + std::to_string(text.size()) + ", read " +
             std::to_string(r.consumed) + " of " + std::to_string(budget) +
             (r.complete ? "" : ", no end code") + ")";
    return false;
  }
  return true;
}

std::string TooBig(int n, size_t packed, size_t budget, size_t unpacked) {
  return ChunkName(n) + ": packed " + std::to_string(packed) + " bytes, budget " +
         std::to_string(budget) + "; unpacked " + std::to_string(unpacked) + " of " +
         std::to_string(UnpackedSize[n]) + " in the directory";
}

struct Sources {
  std::string dir;
  std::array<ArticlePool, kSectionCount> pools;
};

bool ReadText(const std::string& dir, const std::string& name, TextKind kind, ParsedText* text,
              std::string* error) {
  return ParseNotationFile(dir + "/" + name, name, kind, text, error);
}

// One article's place in the issue.
struct ArticleSlot {
  int article = 0;
  int section = 0;
  const MenuEntry* entry = nullptr;
};

// Tentative size of a generated article in planning: spread over the pool's range by a hash of
// the article number, so that a section's articles differ in length.
size_t TentativeSize(const ArticlePool& pool, int article) {
  uint32_t h = static_cast<uint32_t>(article) * 2654435761u;
  h ^= h >> 13;
  const size_t lo = pool.style.sizeMin, hi = std::max(pool.style.sizeMin, pool.style.sizeMax);
  return lo + h % (hi - lo + 1);
}

}  // namespace

bool BuildTexts(const std::string& sourceDir, SizeSource sizes, BuiltTexts* built, std::string* error) {
  *built = BuiltTexts{};
  auto& chunks = built->chunks;

  // Chunks 1 … 3: the start screens.
  static const char* screens[] = {"screens/title.scr", "screens/credits.scr", "screens/moving.scr"};
  for (int n = 1; n <= 3; ++n) {
    std::string source;
    if (!ReadWholeFile(sourceDir + "/" + screens[n - 1], &source, error)) return false;
    if (!ParseScreen(source, screens[n - 1], &chunks[n].text, error)) return false;
    chunks[n].where = screens[n - 1];
  }
  // Chunks 4 … 9: main menu, picture notice, farewell screen and text, the empty chunk, help.
  struct Fixed {
    int chunk;
    const char* name;
    TextKind kind;
  };
  static const Fixed fixed[] = {{kMainMenuChunk, "texts/mainmenu.txt", TextKind::kPaged},
                                {kPictureNoticeTextChunk, "texts/notice.txt", TextKind::kPaged},
                                {kFarewellScreenChunk, "texts/farewell_screen.txt", TextKind::kConsole},
                                {kFarewellTextChunk, "texts/farewell_text.txt", TextKind::kConsole},
                                {kHelpTextChunk, "texts/help.txt", TextKind::kPaged}};
  for (const Fixed& f : fixed) {
    ParsedText text;
    if (!ReadText(sourceDir, f.name, f.kind, &text, error)) return false;
    // The main menu's item scan breaks a line at its 76th character: keep its lines shorter.
    if (!JoinToSize(text, UnpackedSize[f.chunk], &chunks[f.chunk].text, error, f.chunk == kMainMenuChunk ? kPageWidth - 1 : 0))
      return false;
    chunks[f.chunk].where = f.name;
  }
  chunks[8].where = "(empty)";

  // Chunks 10 … 19: the section menus.
  std::vector<ArticleSlot> slots;
  for (int s = 1; s <= kSectionCount; ++s) {
    const std::string name = "menus/section" + Two(s) + ".txt";
    const uint16_t menuChunk = ChunkOfSectionMenu(s);
    std::string source;
    if (!ReadWholeFile(sourceDir + "/" + name, &source, error)) return false;
    SectionMenu& menu = built->menus[static_cast<size_t>(s - 1)];
    if (!ParseSectionMenu(source, name, &menu, error)) return false;
    const bool lastLineEnds = UnpackedSize[menuChunk] == menu.entries.size() * kSectionMenuLineBytes;
    chunks[menuChunk].text = SectionMenuChunk(menu, lastLineEnds);
    chunks[menuChunk].where = name;
    if (chunks[menuChunk].text.size() != UnpackedSize[menuChunk]) {
      *error = name + ": " + std::to_string(menu.entries.size()) + " entries make " +
               std::to_string(chunks[menuChunk].text.size()) + " bytes; the directory says " +
               std::to_string(UnpackedSize[menuChunk]) + " (" + std::to_string(SectionEntryCount[s]) +
               " entries)";
      return false;
    }
    for (const MenuEntry& entry : menu.entries) {
      if (entry.kind != '1') continue;
      slots.push_back({static_cast<int>(slots.size()) + 1, s, &entry});
    }
    const std::string poolName = "pools/section" + Two(s) + ".txt";
    if (!ReadWholeFile(sourceDir + "/" + poolName, &source, error)) return false;
    if (!ParseSectionPool(source, poolName, &built->pools[static_cast<size_t>(s - 1)], error)) return false;
  }
  // Paragraphs that a pool borrows from another section's pool or theme.
  for (int s = 1; s <= kSectionCount; ++s) {
    SectionPool& pool = built->pools[static_cast<size_t>(s - 1)];
    std::vector<ArticlePool*> all{&pool.general};
    for (auto& theme : pool.themes) all.push_back(&theme.second);
    for (ArticlePool* p : all) {
      for (const std::string& source : p->style.borrow) {
        const int from = std::atoi(source.c_str());
        const size_t space = source.find(' ');
        const std::string key = space == std::string::npos ? std::string() : source.substr(space + 1);
        const SectionPool& lender = built->pools[static_cast<size_t>(from - 1)];
        if (!key.empty() && !lender.Has(key)) {
          *error = p->where + ": borrows from \"" + source + "\", a theme that pool " + std::to_string(from) + " has not";
          return false;
        }
        const ArticlePool& other = key.empty() ? lender.general : lender.For("", key);
        p->borrowed.insert(p->borrowed.end(), other.body.begin(), other.body.end());
      }
    }
  }
  for (const ArticleSlot& slot : slots) {
    if (!slot.entry->theme.empty() && !built->pools[static_cast<size_t>(slot.section - 1)].Has(slot.entry->theme)) {
      *error = built->menus[static_cast<size_t>(slot.section - 1)].where + ":" + std::to_string(slot.entry->sourceLine) +
               ": the pool has no theme \"" + slot.entry->theme + "\"";
      return false;
    }
  }
  if (slots.size() != kArticleCount) {
    *error = "the section menus hold " + std::to_string(slots.size()) + " articles; the archive has " +
             std::to_string(kArticleCount);
    return false;
  }

  // Hand-written articles: exact size where the directory's row is fixed or when it is the
  // directory's size we build to; their natural size when planning a free row.
  for (const ArticleSlot& slot : slots) {
    if (slot.entry->source.empty()) continue;
    const int n = ChunkOfArticle(slot.article);
    const std::string name = "articles/" + slot.entry->source;
    ParsedText text;
    if (!ReadText(sourceDir, name, TextKind::kPaged, &text, error)) return false;
    chunks[n].where = name;
    if (sizes == SizeSource::kPlan && !FixedRow(n)) chunks[n].text = JoinNatural(text.lines);
    else if (!JoinToSize(text, UnpackedSize[n], &chunks[n].text, error)) return false;
  }

  // Generated articles.
  std::vector<size_t> target(kChunkCount + 1, 0);
  std::vector<const ArticleSlot*> generated;
  for (const ArticleSlot& slot : slots) {
    if (!slot.entry->source.empty()) continue;
    generated.push_back(&slot);
    const int n = ChunkOfArticle(slot.article);
    target[static_cast<size_t>(n)] = sizes == SizeSource::kDirectory || FixedRow(n)
                                         ? UnpackedSize[n]
                                         : TentativeSize(built->pools[static_cast<size_t>(slot.section - 1)].For(slot.entry->title, slot.entry->theme), slot.article);
    chunks[n].generated = true;
    chunks[n].where = "pools/section" + Two(slot.section) + ".txt";
  }

  auto poolOf = [&](const ArticleSlot* slot) -> const ArticlePool& {
    return built->pools[static_cast<size_t>(slot->section - 1)].For(slot->entry->title, slot->entry->theme);
  };
  // The prose that the generated articles must not repeat: the hand-written texts' first.
  IssueUsage handWritten;
  for (int n = kMainMenuChunk; n <= kChunkCount; ++n)
    if (!chunks[n].generated) handWritten.AddText(chunks[n].text);
  IssueUsage issued;
  auto draw = [&](const ArticleSlot* slot, int variant, PoolUsage* usage, std::string* text, std::string* why,
                  ArticleFit* fit) {
    ArticleRequest request;
    request.article = slot->article;
    request.title = slot->entry->title;
    request.pictures = slot->entry->pictures;
    request.size = target[static_cast<size_t>(ChunkOfArticle(slot->article))];
    request.variant = variant;
    request.issued = &issued;
    return GenerateArticle(poolOf(slot), request, usage, text, why, fit);
  };
  auto keep = [&](int n, std::string text, std::vector<uint8_t> packed, const ArticleFit& fit) {
    chunks[n].text = std::move(text);
    chunks[n].packed = std::move(packed);
    chunks[n].composed = fit.composed;
    chunks[n].repeated = fit.repeated;
    chunks[n].sameTemplate = fit.sameTemplate;
    chunks[n].filler = fit.filler;
  };

  // Articles are drawn in catalogue order, each with the pool usage that the ones before it left,
  // and a draw whose stream does not fit its budget is drawn again. Drawing is quick and packing
  // is not, so the first draws of all articles are made ahead on the assumption that each fits,
  // and packed on threads. Where one does not fit, the build goes on from that article one at a
  // time with the usage its predecessors left, exactly as if nothing had been done ahead.
  auto generateAll = [&](bool checkBudget) -> bool {
    struct Draw {
      std::string text;
      ArticleFit fit;
      PoolUsage usage;  // the pool's usage after this draw
      std::vector<uint8_t> packed;
    };
    std::vector<Draw> ahead(generated.size());
    std::map<const ArticlePool*, PoolUsage> usage;
    size_t drawn = 0;
    std::string drawError;  // why the draws ahead stopped before the last article
    issued = handWritten;
    for (; drawn < generated.size(); ++drawn) {
      Draw& d = ahead[drawn];
      PoolUsage& use = usage[&poolOf(generated[drawn])];
      d.usage = use;
      if (!draw(generated[drawn], 0, &d.usage, &d.text, &drawError, &d.fit)) break;
      use = d.usage;
      issued.AddText(d.text);
    }
    ForEachJob(drawn, [&](size_t k) { ahead[k].packed = PackBytes(ahead[k].text); });

    size_t next = 0;
    for (; next < drawn; ++next) {
      const int n = ChunkOfArticle(generated[next]->article);
      if (checkBudget && ahead[next].packed.size() > PackedSize[n]) break;
      keep(n, std::move(ahead[next].text), std::move(ahead[next].packed), ahead[next].fit);
    }
    if (next == generated.size()) return true;
    if (next == drawn) {
      *error = drawError;
      return false;
    }

    usage.clear();
    issued = handWritten;
    for (size_t k = 0; k < next; ++k) {
      usage[&poolOf(generated[k])] = ahead[k].usage;
      issued.AddText(chunks[ChunkOfArticle(generated[k]->article)].text);
    }
    for (; next < generated.size(); ++next) {
      const ArticleSlot* slot = generated[next];
      const int n = ChunkOfArticle(slot->article);
      PoolUsage& use = usage[&poolOf(slot)];
      size_t best = SIZE_MAX;
      bool done = false;
      for (int variant = 0; variant < kVariants && !done; ++variant) {
        PoolUsage trial = use;
        std::string text;
        ArticleFit fit;
        if (!draw(slot, variant, &trial, &text, error, &fit)) return false;
        std::vector<uint8_t> packed = PackBytes(text);
        best = std::min(best, packed.size());
        if (packed.size() <= PackedSize[n]) {
          issued.AddText(text);
          keep(n, std::move(text), std::move(packed), fit);
          use = trial;
          done = true;
        }
      }
      if (!done) {
        *error = TooBig(n, best, PackedSize[n], target[static_cast<size_t>(n)]) + " (best of " +
                 std::to_string(kVariants) + " draws of its paragraphs)";
        return false;
      }
    }
    return true;
  };

  if (sizes == SizeSource::kPlan) {
    // Sizes that share the fixed sums out so that both groups of free rows keep the same part
    // of their packed budget spare: measure how each article packs, scale, measure again.
    size_t handWritten = 0;
    for (const ArticleSlot& slot : slots) {
      const int n = ChunkOfArticle(slot.article);
      if (!FixedRow(n) && !slot.entry->source.empty()) handWritten += chunks[n].text.size();
    }
    const double wanted = static_cast<double>(kFreeUnpackedSum) - static_cast<double>(handWritten);
    // The pools' own sizes, scaled alike so that the free articles reach their fixed sum. The
    // packed budgets are chosen afterwards from the same content (WriteFrozenDirectory).
    double total = 0;
    for (const ArticleSlot* slot : generated)
      if (!FixedRow(ChunkOfArticle(slot->article))) total += static_cast<double>(target[static_cast<size_t>(ChunkOfArticle(slot->article))]);
    const double f = wanted / total;
    built->planScale = f;
    double scaled = 0;
    int largest = 0;
    for (const ArticleSlot* slot : generated) {
      const size_t n = static_cast<size_t>(ChunkOfArticle(slot->article));
      if (FixedRow(static_cast<int>(n))) continue;
      target[n] = static_cast<size_t>(std::llround(static_cast<double>(target[n]) * f));
      scaled += static_cast<double>(target[n]);
      if (largest == 0 || target[n] > target[static_cast<size_t>(largest)]) largest = static_cast<int>(n);
    }
    target[static_cast<size_t>(largest)] += static_cast<size_t>(std::llround(wanted - scaled));

    // The two groups have fixed packed sums and prose packs differently from section to
    // section: move unpacked bytes between the groups until each fills the same part of its
    // sum, measuring how the drawn articles pack each time.
    std::vector<bool> picturesOf(kChunkCount + 1);
    for (const ArticleSlot* slot : generated) picturesOf[static_cast<size_t>(ChunkOfArticle(slot->article))] = !slot->entry->pictures.empty();
    // The sizes of the draw that ran shortest of material are kept.
    std::vector<size_t> best = target;
    int bestShort = INT32_MAX;
    for (int pass = 0; pass < 10; ++pass) {
      if (!generateAll(false)) return false;
      int shortBy = 0;
      for (int n = 21; n <= 226; ++n)
        if (chunks[n].generated) shortBy += chunks[n].repeated + (chunks[n].filler > 200 ? 1 : 0);
      if (shortBy < bestShort) {
        bestShort = shortBy;
        best = target;
      }
      if (shortBy == 0 && pass >= 3) break;
      ForEachJob(kChunkCount, [&](size_t k) {
        ChunkText& chunk = chunks[k + 1];
        if (chunk.packed.empty() && !chunk.generated) chunk.packed = PackBytes(chunk.text);
      });
      struct Group {
        int first, last;
        double budget;
        double fixedPacked = 0, drawnUnpacked = 0, drawnPacked = 0, rows = 0;
      };
      Group groups[] = {{21, 160, kPackedSumLow}, {162, 226, kPackedSumHigh}};
      double free = 0;  // what the generated free articles of both groups must unpack to
      for (Group& g : groups) {
        for (int n = g.first; n <= g.last; ++n) {
          g.rows += 1;
          if (chunks[n].generated) {
            g.drawnUnpacked += static_cast<double>(chunks[n].text.size());
            g.drawnPacked += static_cast<double>(chunks[n].packed.size());
          } else {
            g.fixedPacked += static_cast<double>(chunks[n].packed.size());
          }
        }
        free += g.drawnUnpacked;
      }
      // An article whose pool ran short (it repeats paragraphs or ends in empty lines) gives
      // the bytes it could not fill to the articles of its group that had material to spare.
      for (const Group& g : groups) {
        double freed = 0, takers = 0;
        for (int n = g.first; n <= g.last; ++n) {
          if (!chunks[n].generated) continue;
          const ChunkText& c = chunks[n];
          if (c.filler > 200 || c.repeated > 0) {
            // Not below what its title, ending and pictures need.
            const size_t floor = std::max<size_t>(target[static_cast<size_t>(n)] / 2, picturesOf[static_cast<size_t>(n)] ? 4000 : 1500);
            const size_t give = std::min<size_t>(target[static_cast<size_t>(n)] - std::min(floor, target[static_cast<size_t>(n)]),
                                                 c.filler + 350 * static_cast<size_t>(c.repeated));
            target[static_cast<size_t>(n)] -= give;
            freed += static_cast<double>(give);
          } else {
            takers += static_cast<double>(target[static_cast<size_t>(n)]);
          }
        }
        // In rounds, so that none grows past kLargestPlanned.
        for (int round = 0; round < 8 && freed >= 1 && takers > 0; ++round) {
          double given = 0, open = 0;
          for (int n = g.first; n <= g.last; ++n) {
            const ChunkText& c = chunks[n];
            if (!c.generated || c.filler > 200 || c.repeated > 0) continue;
            size_t& t = target[static_cast<size_t>(n)];
            const size_t more = std::min<size_t>(kLargestPlanned - std::min(kLargestPlanned, t),
                                                 static_cast<size_t>(std::floor(static_cast<double>(t) * freed / takers)));
            t += more;
            given += static_cast<double>(more);
            if (t < kLargestPlanned) open += static_cast<double>(t);
          }
          freed -= given;
          takers = open;
        }
        // What is left for want of room goes back to the first article that gave.
        for (int n = g.first; n <= g.last && freed >= 1; ++n) {
          if (!chunks[n].generated || !(chunks[n].filler > 200 || chunks[n].repeated > 0)) continue;
          target[static_cast<size_t>(n)] += static_cast<size_t>(std::llround(freed));
          freed = 0;
        }
      }
      // The groups' unpacked sums as drawn; the targets now say how they are shared out.
      for (Group& g : groups) {
        double planned = 0;
        for (int n = g.first; n <= g.last; ++n)
          if (chunks[n].generated) planned += static_cast<double>(target[static_cast<size_t>(n)]);
        g.drawnPacked *= planned / std::max(1.0, g.drawnUnpacked);
        g.drawnUnpacked = planned;
      }
      // Each row rounds up to 16k + 6: 8 bytes on average.
      double num = free, den = 0;
      for (const Group& g : groups) {
        const double ratio = g.drawnPacked / std::max(1.0, g.drawnUnpacked);
        num += (g.fixedPacked + 8 * g.rows) / ratio;
        den += g.budget / ratio;
      }
      const double fill = num / den;
      double placed = 0;
      int largestLow = 0;
      for (const Group& g : groups) {
        const double ratio = g.drawnPacked / std::max(1.0, g.drawnUnpacked);
        const double want = (fill * g.budget - g.fixedPacked - 8 * g.rows) / ratio;
        // The articles that ran short keep their size; the others take the change.
        double shortOnes = 0;
        for (int n = g.first; n <= g.last; ++n)
          if (chunks[n].generated && (chunks[n].filler > 200 || chunks[n].repeated > 0)) shortOnes += static_cast<double>(target[static_cast<size_t>(n)]);
        const bool onlyHealthy = g.drawnUnpacked - shortOnes > 0 && want > shortOnes;
        const double scale = onlyHealthy ? (want - shortOnes) / (g.drawnUnpacked - shortOnes) : want / std::max(1.0, g.drawnUnpacked);
        for (int n = g.first; n <= g.last; ++n) {
          if (!chunks[n].generated) continue;
          if (onlyHealthy && (chunks[n].filler > 200 || chunks[n].repeated > 0)) {
            placed += static_cast<double>(target[static_cast<size_t>(n)]);
            continue;
          }
          target[static_cast<size_t>(n)] = std::min(kLargestPlanned + kLargestPlanned / 2,
                                                    static_cast<size_t>(std::llround(static_cast<double>(target[static_cast<size_t>(n)]) * scale)));
          placed += static_cast<double>(target[static_cast<size_t>(n)]);
          if (g.first == 21 && (largestLow == 0 || target[static_cast<size_t>(n)] > target[static_cast<size_t>(largestLow)])) largestLow = n;
        }
      }
      target[static_cast<size_t>(largestLow)] += static_cast<size_t>(std::llround(free - placed));
      // Chunk 42 must be the first to start past offset 65,535: chunks 21 … 40 keep their
      // streams within 54,983 bytes (with room for their rows to grow: about 400 bytes each), the bytes they
      // give up going to the rest of their group.
      {
        double fixedPacked = 0, drawnUnpacked = 0, drawnPacked = 0;
        for (int n = 21; n <= 40; ++n) {
          if (chunks[n].generated) {
            drawnUnpacked += static_cast<double>(chunks[n].text.size());
            drawnPacked += static_cast<double>(chunks[n].packed.size());
          } else {
            fixedPacked += static_cast<double>(chunks[n].packed.size());
          }
        }
        double planned = 0, rest = 0;
        for (int n = 21; n <= 160; ++n)
          if (chunks[n].generated) (n <= 40 ? planned : rest) += static_cast<double>(target[static_cast<size_t>(n)]);
        const double ratio = drawnPacked / std::max(1.0, drawnUnpacked);
        const double allowed = (54983.0 - 8000 - fixedPacked) / ratio;
        if (planned > allowed && rest > 0) {
          const double down = allowed / planned, up = (rest + planned - allowed) / rest;
          double moved = 0;
          for (int n = 21; n <= 160; ++n) {
            if (!chunks[n].generated) continue;
            const size_t before = target[static_cast<size_t>(n)];
            target[static_cast<size_t>(n)] = static_cast<size_t>(std::llround(static_cast<double>(before) * (n <= 40 ? down : up)));
            moved += static_cast<double>(target[static_cast<size_t>(n)]) - static_cast<double>(before);
          }
          target[static_cast<size_t>(largestLow)] -= static_cast<size_t>(std::llround(moved));
        }
      }
      for (int n = 21; n <= 226; ++n) {
        if (!chunks[n].generated) continue;
        chunks[n].packed.clear();
      }
    }
    target = best;
  }
  if (!generateAll(sizes == SizeSource::kDirectory)) return false;

  // Pack everything else and check every stream against the directory.
  ForEachJob(kChunkCount, [&](size_t k) {
    ChunkText& chunk = chunks[k + 1];
    if (chunk.packed.empty()) chunk.packed = PackBytes(chunk.text);
  });
  for (int n = 1; n <= kChunkCount; ++n) {
    ChunkText& chunk = chunks[n];
    const bool checked = sizes == SizeSource::kDirectory || FixedRow(n);
    if (checked && chunk.text.size() != UnpackedSize[n]) {
      *error = ChunkName(n) + " (" + chunk.where + "): " + std::to_string(chunk.text.size()) +
               " bytes of text; the directory says " + std::to_string(UnpackedSize[n]);
      return false;
    }
    if (chunk.text.size() > kTextBufferBytes || chunk.packed.size() > 30000) {
      *error = ChunkName(n) + " (" + chunk.where + ") is larger than the readers' buffers";
      return false;
    }
    if (checked && chunk.packed.size() > PackedSize[n]) {
      *error = TooBig(n, chunk.packed.size(), PackedSize[n], chunk.text.size()) + " (" + chunk.where + ")";
      return false;
    }
    if (!CheckStream(n, chunk.text, chunk.packed, checked ? PackedSize[n] : chunk.packed.size(), error)) return false;
  }
  return true;
}

bool WriteTextArchive(const BuiltTexts& built, std::vector<uint8_t>* archive, std::string* error) {
  archive->clear();
  for (int n = 1; n <= kChunkCount; ++n) {
    const std::vector<uint8_t>& packed = built.chunks[n].packed;
    if (packed.size() > PackedSize[n] || built.chunks[n].text.size() != UnpackedSize[n]) {
      *error = TooBig(n, packed.size(), PackedSize[n], built.chunks[n].text.size());
      return false;
    }
    archive->insert(archive->end(), packed.begin(), packed.end());
    archive->resize(archive->size() + (PackedSize[n] - packed.size()), 0);
  }
  return true;
}

bool WriteFrozenDirectory(const BuiltTexts& built, const std::string& path, std::string* error) {
  std::array<uint32_t, kChunkCount + 1> packedSize{}, unpackedSize{};
  for (int n = 0; n <= kChunkCount; ++n) {
    packedSize[n] = PackedSize[n];
    unpackedSize[n] = UnpackedSize[n];
  }
  uint32_t unpackedFree = 0;
  for (int n = 21; n <= 226; ++n) {
    if (FixedRow(n)) continue;
    unpackedSize[n] = static_cast<uint32_t>(built.chunks[n].text.size());
    unpackedFree += unpackedSize[n];
    // The least 16k + 6 that holds the stream.
    const uint32_t need = static_cast<uint32_t>(built.chunks[n].packed.size());
    packedSize[n] = need <= 6 ? 6 : 6 + (need - 6 + 15) / 16 * 16;
  }
  if (unpackedFree != kFreeUnpackedSum) {
    *error = "the free articles unpack to " + std::to_string(unpackedFree) + " bytes, not " +
             std::to_string(kFreeUnpackedSum);
    return false;
  }
  // Each group's budget is shared in proportion to the texts' sizes, so that every chunk keeps
  // the group's ratio of packed to unpacked bytes, and none gets less than its stream needs:
  // content rewritten later keeps room as long as it packs like the group as a whole.
  for (const auto& range : {std::tuple{21, 160, kPackedSumLow}, std::tuple{162, 226, kPackedSumHigh}}) {
    // Plain locals, not a structured binding: the lambda below captures them.
    const int first = std::get<0>(range), last = std::get<1>(range);
    const auto sum = std::get<2>(range);
    std::vector<uint32_t> need(static_cast<size_t>(kChunkCount + 1));
    uint32_t needed = 0;
    for (int n = first; n <= last; ++n) {
      need[static_cast<size_t>(n)] = packedSize[n];
      needed += packedSize[n];
    }
    if (needed > sum) {
      *error = "chunks " + std::to_string(first) + " to " + std::to_string(last) + " pack to " +
               std::to_string(needed) + " bytes, more than the " + std::to_string(sum) +
               " that the directory's sums leave them";
      return false;
    }
    // The largest ratio rho for which the rows max(need, 16k + 6 near rho * size) stay within sum.
    auto rows = [&](double rho, bool write) {
      uint32_t used = 0;
      for (int n = first; n <= last; ++n) {
        const double want = rho * unpackedSize[n];
        uint32_t row = want <= 6 ? 6 : 6 + static_cast<uint32_t>((want - 6) / 16) * 16;
        row = std::max(row, need[static_cast<size_t>(n)]);
        if (write) packedSize[n] = row;
        used += row;
      }
      return used;
    };
    double lo = 0, hi = 1;
    for (int step = 0; step < 60; ++step) {
      const double mid = (lo + hi) / 2;
      (rows(mid, false) <= sum ? lo : hi) = mid;
    }
    const uint32_t used = rows(lo, true);
    // What the rounding leaves goes to the rows in turn, 16 bytes each.
    for (uint32_t left = (sum - used) / 16, n = static_cast<uint32_t>(first); left > 0; --left) {
      packedSize[n] += 16;
      n = n == static_cast<uint32_t>(last) ? static_cast<uint32_t>(first) : n + 1;
    }
  }
  // The least row that holds each stream, for the moves below.
  std::array<uint32_t, kChunkCount + 1> least{};
  for (int n = 21; n <= 226; ++n) {
    const uint32_t need = static_cast<uint32_t>(built.chunks[n].packed.size());
    least[n] = FixedRow(n) ? packedSize[n] : need <= 6 ? 6 : 6 + (need - 6 + 15) / 16 * 16;
  }
  // Chunk 42 is the first whose offset passes 65,535: 16-byte steps move between the rows
  // before it and the later rows of its group, which keeps the group's sum.
  auto offset = [&](int n) {
    uint32_t o = 0;
    for (int i = 1; i < n; ++i) o += packedSize[i];
    return o;
  };
  auto move16 = [&](int fromFirst, int fromLast, int toFirst, int toLast, int* turn) {
    for (int k = 0; k <= fromLast - fromFirst; ++k) {
      const int from = fromFirst + (*turn + k) % (fromLast - fromFirst + 1);
      if (packedSize[from] >= least[from] + 16) {
        packedSize[from] -= 16;
        packedSize[toFirst + *turn % (toLast - toFirst + 1)] += 16;
        ++*turn;
        return true;
      }
    }
    return false;
  };
  int turn = 0;
  while (offset(42) <= 65535)
    if (!move16(43, 160, 21, 41, &turn)) break;
  while (offset(41) > 65535)
    if (!move16(21, 40, 43, 160, &turn)) break;
  if (offset(42) <= 65535 || offset(41) > 65535) {
    *error = "the rows cannot put chunk 42 first past offset 65,535 (offsets " + std::to_string(offset(41)) + ", " +
             std::to_string(offset(42)) + ")";
    return false;
  }
  for (int n = 21; n <= 226; ++n) {
    if (FixedRow(n)) continue;
    if (packedSize[n] >= PackedSize[161] || unpackedSize[n] >= UnpackedSize[161]) {
      *error = ChunkName(n) + ": " + std::to_string(packedSize[n]) + " / " + std::to_string(unpackedSize[n]) +
               " bytes; chunk 161 must stay the largest in both columns";
      return false;
    }
  }
  uint64_t packedTotal = 0, unpackedTotal = 0;
  for (int n = 1; n <= kChunkCount; ++n) {
    packedTotal += packedSize[n];
    unpackedTotal += unpackedSize[n];
  }
  if (packedTotal != 855874 || unpackedTotal != 1626322) {
    *error = "the chosen rows sum to " + std::to_string(packedTotal) + " / " + std::to_string(unpackedTotal);
    return false;
  }

  std::ofstream out(path, std::ios::binary);
  if (!out) {
    *error = path + ": cannot be written";
    return false;
  }
  auto table = [&](const char* name, const std::array<uint32_t, kChunkCount + 1>& values) {
    out << "const uint16_t " << name << "[kChunkCount + 1] = {\n";
    for (int row = 0; row <= kChunkCount; row += 10) {
      out << "   ";
      for (int n = row; n < std::min(row + 10, kChunkCount + 1); ++n) out << " " << values[n] << ",";
      out << "  // " << row << "\n";
    }
    out << "};\n";
  };
  out << "// The ChunkDirectory of issue 10: packed and unpacked size of every chunk of \"qv#10.txt\".\n"
         "// The archive carries no index of its own; these two tables are the only description of it.\n"
         "#include \"archive/chunk_directory.h\"\n\n"
         "// Index 0 is not a chunk; its entries are reserved and never read.\n";
  table("PackedSize", packedSize);
  out << "\n";
  table("UnpackedSize", unpackedSize);
  out << "\nuint32_t ChunkOffset(uint16_t n) {\n"
         "  uint32_t offset = 0;\n"
         "  for (uint16_t i = 1; i < n && i <= kChunkCount; ++i) offset += PackedSize[i];\n"
         "  return offset;\n"
         "}\n";
  return static_cast<bool>(out);
}

}  // namespace qvbuild
