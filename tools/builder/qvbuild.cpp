// qvbuild: makes the sample issue's "qv#10.txt" and "qv#10.pic" from the sources in issue/.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/chunk_directory.h"
#include "gfx/picture_directory.h"
#include "platform/codepage.h"
#include "tools/builder/pictures/build_pictures.h"
#include "tools/builder/texts/build_texts.h"
#include "tools/builder/texts/listings.h"
#include "tools/builder/texts/prose.h"
#include "tools/builder/texts/notation.h"

namespace {

// Printed to stderr when main finds no mode that fits both the option and the number of arguments.
constexpr const char* kUsage =
    "usage: qvbuild SOURCE_DIR OUT_DIR        build qv#10.txt, qv#10.pic and directory.tsv\n"
    "       qvbuild --lint SOURCE_DIR         check the sources only\n"
    "       qvbuild --png DIR SOURCE_DIR      write the pictures as PNG files\n"
    "       qvbuild --report SOURCE_DIR       packed size and budget of every chunk\n"
    "       qvbuild --show SOURCE_DIR N       chunk N in the sources' notation\n"
    "       qvbuild --expand SOURCE_DIR S     sample sentences of section S's templates\n"
    "       qvbuild --listings SOURCE_DIR DIR the marked code listings as files to compile\n"
    "       qvbuild --prose SOURCE_DIR        the prose of every text, a paragraph a line (UTF-8)\n"
    "       qvbuild --names SOURCE_DIR        the names the generator invents, one a line\n"
    "       qvbuild --report-words SOURCE_DIR each section's words and the most common sentences\n"
    "       qvbuild --freeze SOURCE_DIR FILE  choose the directory's free rows from the content\n"
    "                                         and write them as the directory's source FILE\n";

// Returns the exit status 1, so a mode can report and leave in one statement: return Fail(error).
int Fail(const std::string& message) {
  std::fprintf(stderr, "qvbuild: %s\n", message.c_str());
  return 1;
}

// Replaces the file at path with the bytes. On failure it fills in error, which must not be null,
// and returns false; on success error is left as it was.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One test covers both steps: if the file could not be opened, the stream is already in its
  // failed state and the write does nothing.
  if (!out) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

// The lint of the texts and the repetition limits over the whole issue: every text over
// them is a problem, named with where it stands.
bool Lint(const qvbuild::BuiltTexts& built) {
  const std::vector<std::string> problems = qvbuild::LintTexts(built);
  for (const std::string& p : problems) std::fprintf(stderr, "qvbuild: lint: %s\n", p.c_str());
  // Both checks run even if the first finds something, so a single run lists the problems of both
  // kinds.
  const std::vector<std::string> repeats = qvbuild::RepetitionProblems(built);
  for (const std::string& p : repeats) std::fprintf(stderr, "qvbuild: lint: %s\n", p.c_str());
  if (!repeats.empty())
    std::fprintf(stderr, "qvbuild: lint: %zu texts repeat beyond the limits\n", repeats.size());
  return problems.empty() && repeats.empty();
}

// One line per chunk and per picture, from the compiled-in tables.
std::string DirectoryTsv() {
  // The rows come from the tables alone, with no built content. A chunk row holds its number,
  // offset, packed and unpacked size; a picture row its number, offset, the header piece's size
  // and then one size per data piece.
  std::string out;
  for (uint16_t n = 1; n <= kChunkCount; ++n)
    out += "chunk\t" + std::to_string(n) + "\t" + std::to_string(ChunkOffset(n)) + "\t" +
           std::to_string(PackedSize[n]) + "\t" + std::to_string(UnpackedSize[n]) + "\n";
  // The counter is one byte wide, so this loop ends only while kPictureCount stays below 255.
  for (uint8_t k = 1; k <= kPictureCount; ++k) {
    out += "picture\t" + std::to_string(k) + "\t" + std::to_string(PictureOffset(k)) + "\t" +
           std::to_string(PictureDirectory[k - 1][kHeaderPieceWord - 1]);
    // Pictures and words are numbered from 1 but stored from 0, hence the - 1 in both indices. The
    // chunk tables above are indexed by the chunk number itself.
    for (uint8_t w = kFirstDataWord; w <= kPictureWords; ++w) {
      const uint16_t size = PictureDirectory[k - 1][w - 1];
      // A size of 0 ends a picture's list of pieces, so rows can differ in length.
      if (size == 0) break;
      out += '\t';
      out += std::to_string(size);
    }
    out += "\n";
  }
  return out;
}

// Builds the texts on the calling thread and the pictures on a second one, then writes the
// archive, the picture file and the table in that order. It returns at the first failure, and
// nothing is written before the texts have been built and have passed the lint.
int Build(const std::string& sourceDir, const std::string& outDir) {
  std::string error;
  // The pictures share nothing with the texts: they are made alongside them.
  std::vector<uint8_t> pictureFile;
  std::vector<qvbuild::PictureInfo> pictures;
  // The picture job has its own error string, because both threads may report a failure at the
  // same time.
  std::string pictureError;
  bool picturesBuilt = false;
  // The job writes to these locals by reference. They are declared before the thread, so they
  // outlive it, and they must not be read until it has been joined.
  std::jthread pictureJob([&] { picturesBuilt = qvbuild::BuildPictureFile(sourceDir, &pictureFile, &pictures, &pictureError); });
  qvbuild::BuiltTexts built;
  const bool textsBuilt = qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kDirectory, &built, &error);
  // After the join picturesBuilt, pictureFile and pictureError can be read. It stands before the
  // first return, so failed texts also wait for the pictures to finish.
  pictureJob.join();
  if (!textsBuilt) return Fail(error);
  if (!Lint(built)) return Fail("the texts do not pass the lint");
  std::vector<uint8_t> archive;
  if (!qvbuild::WriteTextArchive(built, &archive, &error)) return Fail(error);
  std::filesystem::create_directories(outDir);
  if (!WriteFile(outDir + "/qv#10.txt", archive, &error)) return Fail(error);
  // The picture result is looked at only now, so after a picture failure the new text archive is
  // already in the output directory although the build returns 1.
  if (!picturesBuilt) return Fail(pictureError);
  if (!WriteFile(outDir + "/qv#10.pic", pictureFile, &error)) return Fail(error);
  const std::string tsv = DirectoryTsv();
  if (!WriteFile(outDir + "/directory.tsv", std::vector<uint8_t>(tsv.begin(), tsv.end()), &error)) return Fail(error);
  return 0;
}

// Prints a table of all chunks, the totals and the repeated texts to stdout. The exit status is
// that of the lint, so a full report can still end with 1.
int Report(const std::string& sourceDir) {
  std::string error;
  qvbuild::BuiltTexts built;
  if (!qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kDirectory, &built, &error)) return Fail(error);
  std::printf("chunk\tpacked\tbudget\tspare\tunpacked\tratio\tsource\tnote\n");
  size_t packed = 0, budget = 0;
  for (int n = 1; n <= kChunkCount; ++n) {
    const auto& c = built.chunks[n];
    packed += c.packed.size();
    budget += PackedSize[n];
    std::string note;
    // Filler of up to 160 bytes gets no note; Freeze uses the same limit for its messages.
    if (c.filler > 160) note = std::to_string(c.filler) + " bytes of filler";
    if (c.sameTemplate > 0)
      note += (note.empty() ? "" : "; ") + std::to_string(c.sameTemplate) + " sentences from templates it used already";
    // The spare column is worked out in signed numbers, so a chunk over its budget shows as
    // negative: 1000 allowed and 1010 packed gives -10. The ratio is packed to unpacked size, with
    // 0.0 for an empty text to avoid dividing by zero.
    std::printf("%d\t%zu\t%u\t%ld\t%zu\t%.3f\t%s\t%s\n", n, c.packed.size(), PackedSize[n],
                static_cast<long>(PackedSize[n]) - static_cast<long>(c.packed.size()), c.text.size(),
                c.text.empty() ? 0.0 : static_cast<double>(c.packed.size()) / static_cast<double>(c.text.size()),
                c.where.c_str(), note.c_str());
  }
  std::printf("total\t%zu\t%zu\n", packed, budget);
  const std::vector<std::string> repeats = qvbuild::RepetitionProblems(built);
  std::printf("\n%zu texts repeat beyond the limits\n", repeats.size());
  for (const std::string& r : repeats) std::printf("repeat\t%s\n", r.c_str());
  // Lint looks for the repeats again and prints them to stderr, so they appear on both streams.
  return Lint(built) ? 0 : 1;
}

// A chunk's text in the sources' notation, for reading it over.
int Show(const std::string& sourceDir, int n) {
  std::string error;
  qvbuild::BuiltTexts built;
  // Tested before the build, as n becomes an index below. A command line argument that is not a
  // number arrives as 0 and ends here too. The message spells out 227 and has to follow
  // kChunkCount.
  if (n < 1 || n > kChunkCount) return Fail("chunks are 1 to 227");
  // If the build with the directory's sizes fails, a second one with the plan's sizes is tried, so
  // a chunk can still be read at that stage. Names does the same.
  if (!qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kDirectory, &built, &error) &&
      !qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kPlan, &built, &error))
    return Fail(error);
  const std::string& text = built.chunks[n].text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, byte 244 would read as -12 and match none of the tests below; the cast
    // prevents that.
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == 13) continue;
    // Line feeds become line ends, their carriage returns having been dropped above, and control
    // bytes become the braced marks. Byte 249 takes the two bytes after it as its argument and
    // steps over them, so they are not printed a second time as text. Other bytes are converted to
    // UTF-8 one at a time.
    if (b == 10) out += '\n';
    else if (b == 244) out += "{y}";
    else if (b == 245) out += "{c}";
    else if (b == 171) out += "{g}";
    else if (b == 232) out += "{w}";
    else if (b == 239) out += "{nop}";
    else if (b == 7) out += "{bel}";
    else if (b == 26) out += "{eof}";
    else if (b == 249) out += "{pic " + text.substr(i + 1, 2) + "}", i += 2;
    else out += cp::ToUtf8(&b, 1);
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}

// Every template of a section's pool with the number of sentences its choices give and a few
// of them, filled as for one of the section's articles: for the writers of templates.
int Expand(const std::string& sourceDir, int section) {
  if (section < 1 || section > 10) return Fail("sections are 1 to 10");
  // The file names carry two digits: section 3 reads section03.txt, section 10 reads
  // section10.txt.
  const std::string two = std::string(section < 10 ? "0" : "") + std::to_string(section);
  std::string source, error;
  qvbuild::SectionPool pool;
  qvbuild::SectionMenu menu;
  if (!qvbuild::ReadWholeFile(sourceDir + "/pools/section" + two + ".txt", &source, &error) ||
      !qvbuild::ParseSectionPool(source, "pools/section" + two + ".txt", &pool, &error))
    return Fail(error);
  if (!qvbuild::ReadWholeFile(sourceDir + "/menus/section" + two + ".txt", &source, &error) ||
      !qvbuild::ParseSectionMenu(source, "menus/section" + two + ".txt", &menu, &error))
    return Fail(error);
  auto print = [](const std::string& bytes) { std::fputs(cp::ToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).c_str(), stdout); };
  for (const qvbuild::ArticlePool* p : pool.All()) {
    // The first generated article that this pool serves gives the slots' fillers.
    std::string title = "Minta";
    // This title and number stay in use if no generated article in the menu draws on the pool.
    int article = section * 100;
    for (size_t k = 0; k < menu.entries.size(); ++k) {
      const qvbuild::MenuEntry& e = menu.entries[k];
      // The comparison is by address: For must hand back a reference to one of the pools that All
      // lists, not a copy. Entries with a source of their own are passed over, as they are not
      // generated.
      if (e.kind == '1' && e.source.empty() && &pool.For(e.title, e.theme) == p) {
        title = e.title;
        // Section 3, entry 7 gives 307. This is not the running number that Names counts, so the
        // fillers shown are samples.
        article = section * 100 + static_cast<int>(k);
        break;
      }
    }
    const qvbuild::SlotFillers fillers = qvbuild::FillersFor(*p, article, title);
    std::printf("== %s: %zu templates, as in \"", p->where.c_str(), p->sentences.size());
    print(fillers.title);
    std::printf("\"\n");
    for (auto [label, names] : {std::pair{"places", &fillers.places}, std::pair{"items", &fillers.items},
                                std::pair{"foes", &fillers.foes}, std::pair{"heroes", &fillers.heroes}}) {
      if (names->empty()) continue;
      std::printf("   %s:", label);
      for (const std::string& n : *names) {
        std::printf(" ");
        print(n);
      }
      std::printf("\n");
    }
    for (const qvbuild::SentenceTemplate& t : p->sentences) {
      const uint64_t count = qvbuild::CountExpansions(t);
      std::printf("%s: %llu sentences%s\n", t.where.c_str(), static_cast<unsigned long long>(count),
                  count < 12 ? " (fewer than 12: add choices)" : "");
      // The generator starts afresh from the same seed for each template. The samples of one
      // template therefore stay the same when another is added or changed, while the three samples
      // below carry on from one state.
      qvbuild::Random rng(0x51A7E5ull + static_cast<uint64_t>(article));
      for (int k = 0; k < 3; ++k) {
        std::printf("   ");
        print(qvbuild::ExpandTemplate(t, fillers, &rng));
        std::printf("\n");
      }
    }
  }
  return 0;
}

// The listings as files for the compilers, and listings.tsv: kind, name, source place, file.
int Listings(const std::string& sourceDir, const std::string& outDir) {
  std::string error;
  std::vector<qvbuild::Listing> listings;
  if (!qvbuild::ExtractListings(sourceDir, &listings, &error)) return Fail(error);
  std::filesystem::create_directories(outDir);
  std::string manifest;
  for (const qvbuild::Listing& l : listings) {
    // Any kind other than "pascal" gets the assembler ending. Two listings of the same file name
    // would overwrite each other, so names must differ among the Pascal ones and among the rest.
    const std::string file = l.name + (l.kind == "pascal" ? ".pas" : ".asm");
    const std::string source = qvbuild::CompilableSource(l);
    if (!WriteFile(outDir + "/" + file, std::vector<uint8_t>(source.begin(), source.end()), &error)) return Fail(error);
    manifest += l.kind + "\t" + l.name + "\t" + l.where + "\t" + file + "\n";
  }
  // Written last, so a new manifest lists only files that are already in place.
  if (!WriteFile(outDir + "/listings.tsv", std::vector<uint8_t>(manifest.begin(), manifest.end()), &error)) return Fail(error);
  return 0;
}

// Code in a paragraph: what the spelling check leaves to the compilers.
bool LooksLikeCode(const std::string& p) {
  // One mark is enough, and it may stand anywhere, even inside a longer word. Case counts: "begin"
  // matches, "BEGIN" does not.
  for (const char* mark : {":=", "();", "end;", "begin", "mov ", "int ", "db ", "WriteLn", "0x", "$"})
    if (p.find(mark) != std::string::npos) return true;
  return false;
}

// The running prose of every text, for the spelling check: a paragraph a line, code left out.
int Prose(const std::string& sourceDir) {
  std::string error;
  qvbuild::BuiltTexts built;
  if (!qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kDirectory, &built, &error)) return Fail(error);
  // The lines of the marked listings are the compilers' to check, not the dictionary's.
  std::vector<qvbuild::Listing> listings;
  if (!qvbuild::ExtractListings(sourceDir, &listings, &error)) return Fail(error);
  // Strips spaces only, not tabs, from both ends. For "  ab " the first letter is at 2 and the
  // last at 3, which gives a length of 2; a line of nothing but spaces becomes empty.
  auto trim = [](std::string t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
  };
  std::set<std::string> code;
  for (const qvbuild::Listing& l : listings) {
    size_t from = 0;
    while (from < l.source.size()) {
      // Without a final line feed, to is npos. The length passed to substr is then larger than
      // what is left, which takes the rest of the source.
      const size_t to = l.source.find('\n', from);
      const std::string line = trim(l.source.substr(from, to - from));
      if (!line.empty()) code.insert(line);
      from = to == std::string::npos ? l.source.size() : to + 1;
    }
  }
  for (int n = kMainMenuChunk; n <= kChunkCount; ++n) {
    std::string text;
    const std::string& built_text = built.chunks[n].text;
    size_t from = 0;
    // The loop really ends at the break. Allowing from to equal the size lets an empty text, or
    // one that ends in a line break, pass once more with an empty line.
    while (from <= built_text.size()) {
      size_t to = built_text.find("\r\n", from);
      if (to == std::string::npos) to = built_text.size();
      const std::string line = built_text.substr(from, to - from);
      std::string drawn;
      for (char ch : line)
        if (!qvbuild::IsMarkupByte(static_cast<uint8_t>(ch))) drawn += ch;
      // The markup bytes are taken out and the line is converted and trimmed first, so a coloured
      // or indented listing line still matches its source. A matching line is left empty but keeps
      // its line break, so the lines around it do not run together.
      if (!code.count(trim(cp::ToUtf8(drawn)))) text += line;
      text += "\r\n";
      if (to == built_text.size()) break;
      from = to + 2;
    }
    for (const qvbuild::ProseParagraph& p : qvbuild::ProseParagraphs(text))
      if (!LooksLikeCode(p.text)) std::printf("%s\n", cp::ToUtf8(p.text).c_str());
  }
  return 0;
}

// The names the generator invents for each article (places, items, foes, heroes, rooms), one
// a line: the spelling check takes them as known words.
int Names(const std::string& sourceDir) {
  std::string error;
  qvbuild::BuiltTexts built;
  if (!qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kDirectory, &built, &error) &&
      !qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kPlan, &built, &error))
    return Fail(error);
  // Counts the articles through all sections. It goes up before entries with their own source are
  // skipped, so those take a number as well and the later articles keep theirs.
  int article = 0;
  for (int s = 1; s <= kSectionCount; ++s) {
    for (const qvbuild::MenuEntry& e : built.menus[static_cast<size_t>(s - 1)].entries) {
      if (e.kind != '1') continue;
      ++article;
      if (!e.source.empty()) continue;
      const qvbuild::ArticlePool& pool = built.pools[static_cast<size_t>(s - 1)].For(e.title, e.theme);
      const qvbuild::SlotFillers f = qvbuild::FillersFor(pool, article, e.title);
      for (const auto* list : {&f.places, &f.items, &f.foes, &f.heroes, &f.rooms})
        for (const std::string& name : *list) std::printf("%s\n", cp::ToUtf8(name).c_str());
    }
  }
  return 0;
}

// For a person to look over: each section's words, and the sentences that come most often.
int ReportWords(const std::string& sourceDir) {
  std::string error;
  qvbuild::BuiltTexts built;
  if (!qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kDirectory, &built, &error)) return Fail(error);
  // Sentences are counted over the whole issue, the distinct words per section.
  std::map<std::string, int> sentences;
  std::printf("section\tarticles\twords\tdistinct words\tcomposed paragraphs\tparagraphs again\ttemplates again\n");
  int article = 0;
  for (int s = 1; s <= kSectionCount; ++s) {
    size_t words = 0;
    int articles = 0, composed = 0, repeated = 0, sameTemplate = 0;
    std::map<std::string, int> distinct;
    for (const qvbuild::MenuEntry& e : built.menus[static_cast<size_t>(s - 1)].entries) {
      if (e.kind != '1') continue;
      // Each entry of kind '1' uses up one article chunk, so the menus' order has to be the order
      // of the chunks.
      const auto& chunk = built.chunks[kFirstArticleChunk + article++];
      ++articles;
      composed += chunk.composed;
      repeated += chunk.repeated;
      sameTemplate += chunk.sameTemplate;
      for (const qvbuild::ProseParagraph& p : qvbuild::ProseParagraphs(chunk.text)) {
        size_t from = 0;
        while (from < p.text.size()) {
          size_t to = p.text.find(' ', from);
          if (to == std::string::npos) to = p.text.size();
          // Two spaces in a row give an empty piece, which is not a word. Punctuation and capitals
          // are kept, so "word" and "word," count as two distinct words.
          if (to > from) {
            ++words;
            ++distinct[p.text.substr(from, to - from)];
          }
          from = to + 1;
        }
        for (const std::string& sentence : qvbuild::Sentences(p.text))
          if (qvbuild::DrawnWidth(sentence) > 20) ++sentences[sentence];
      }
    }
    std::printf("%d\t%d\t%zu\t%zu\t%d\t%d\t%d\n", s, articles, words, distinct.size(), composed, repeated, sameTemplate);
  }
  std::vector<std::pair<int, std::string>> common;
  for (const auto& [text, count] : sentences)
    if (count > 1) common.emplace_back(count, text);
  // Most frequent first. Equal counts are ordered by text, so the forty lines printed below do not
  // depend on how the sort treats ties.
  std::sort(common.begin(), common.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  std::printf("\nthe most common sentences (more than 20 characters)\n");
  for (size_t k = 0; k < common.size() && k < 40; ++k)
    std::printf("%d\t%s\n", common[k].first, cp::ToUtf8(common[k].second).c_str());
  return 0;
}

// Builds with the plan's sizes, not the directory's, reports how well the pools filled their
// articles, and writes the directory source from the result.
int Freeze(const std::string& sourceDir, const std::string& path) {
  std::string error;
  qvbuild::BuiltTexts built;
  if (!qvbuild::BuildTexts(sourceDir, qvbuild::SizeSource::kPlan, &built, &error)) return Fail(error);
  // Chunk 20 is the first article, hence n - 19 for the number printed.
  for (int n = 20; n <= kChunkCount; ++n) {
    const auto& c = built.chunks[n];
    if (c.filler > 160)
      std::printf("article %d (%s, %zu bytes): its pool ran short, %zu bytes of filler at the end\n", n - 19,
                  c.where.c_str(), c.text.size(), c.filler);
  }
  // If this environment variable is set, its value is the path of an extra table: article, place,
  // unpacked size, packed size, composed paragraphs and filler.
  if (const char* plan = std::getenv("QV_PLAN_TSV")) {
    // The plan's articles one a line, for looking at how each pool packs.
    std::ofstream tsv(plan);
    for (int n = 20; n <= kChunkCount; ++n) {
      const auto& c = built.chunks[n];
      tsv << n - 19 << '\t' << c.where << '\t' << c.text.size() << '\t' << c.packed.size() << '\t'
          << c.composed << '\t' << c.filler << '\n';
    }
  }
  std::printf("the pools' sizes scaled by %.3f\n", built.planScale);
  // How the content packs, group by group, before the rows are written.
  for (const auto& [first, last] : {std::pair{21, 160}, std::pair{162, 226}}) {
    size_t packed = 0, unpacked = 0;
    for (int n = first; n <= last; ++n) {
      packed += built.chunks[n].packed.size();
      unpacked += built.chunks[n].text.size();
    }
    // The percentage is packed to unpacked size, so lower means tighter. Chunk 161 lies between
    // the two groups and is in neither sum.
    std::printf("chunks %d-%d: %zu bytes pack to %zu (%.1f%%)\n", first, last, unpacked, packed,
                100.0 * static_cast<double>(packed) / static_cast<double>(unpacked));
  }
  // The result is kept for the exit status only. The directory is written even when the lint finds
  // problems, and the command then returns 1.
  const bool clean = Lint(built);
  if (!qvbuild::WriteFrozenDirectory(built, path, &error)) return Fail(error);
  std::printf("qvbuild: wrote %s\n", path.c_str());
  return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--lint") {
    std::string error;
    qvbuild::BuiltTexts built;
    if (!qvbuild::BuildTexts(args[1], qvbuild::SizeSource::kDirectory, &built, &error)) return Fail(error);
    std::vector<qvbuild::Listing> listings;
    // The listings are not used any further; extracting them makes the check fail if that step
    // reports an error.
    if (!qvbuild::ExtractListings(args[1], &listings, &error)) return Fail(error);
    return Lint(built) ? 0 : 1;
  }
  // Each mode asks for its exact number of arguments. A known option with too many or too few
  // matches nothing and ends at the usage text.
  if (args.size() == 3 && args[0] == "--listings") return Listings(args[1], args[2]);
  if (args.size() == 2 && args[0] == "--prose") return Prose(args[1]);
  if (args.size() == 2 && args[0] == "--names") return Names(args[1]);
  if (args.size() == 2 && args[0] == "--report-words") return ReportWords(args[1]);
  // Here the output directory comes before the source directory, the other way round from
  // --listings.
  if (args.size() == 3 && args[0] == "--png") {
    std::string error;
    std::vector<uint8_t> file;
    std::vector<qvbuild::PictureInfo> pictures;
    if (!qvbuild::BuildPictureFile(args[2], &file, &pictures, &error)) return Fail(error);
    std::filesystem::create_directories(args[1]);
    for (size_t k = 0; k < pictures.size(); ++k) {
      // Files are numbered from 1 with two digits, so index 0 becomes picture01.png.
      const std::string name = args[1] + "/picture" + std::string(k + 1 < 10 ? "0" : "") + std::to_string(k + 1) + ".png";
      if (!qvbuild::WritePicturePng(pictures[k], name, &error)) return Fail(error);
    }
    return 0;
  }
  if (args.size() == 2 && args[0] == "--report") return Report(args[1]);
  if (args.size() == 3 && args[0] == "--show") return Show(args[1], std::atoi(args[2].c_str()));
  if (args.size() == 3 && args[0] == "--expand") return Expand(args[1], std::atoi(args[2].c_str()));
  if (args.size() == 3 && args[0] == "--freeze") return Freeze(args[1], args[2]);
  // rfind from position 0 tests whether the argument starts with "--". Without this a mistyped
  // option followed by one directory would be taken for a source directory and start a build.
  if (args.size() == 2 && args[0].rfind("--", 0) != 0 && args[1].rfind("--", 0) != 0) return Build(args[0], args[1]);
  std::fputs(kUsage, stderr);
  // Status 2 means a wrong command line, as against 1 for a failed run.
  return 2;
}
