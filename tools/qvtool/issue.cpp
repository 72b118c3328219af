// qvtool's decoding and checking of the two files against the compiled-in directories.
#include "tools/qvtool/issue.h"

#include <algorithm>

#include "archive/chunk_directory.h"
#include "archive/menu_scan.h"
#include "archive/unpack.h"
#include "gfx/picture_directory.h"
#include "platform/codepage.h"
#include "tools/common/paged_lines.h"
#include "tools/common/reader_pages.h"
#include "tools/qvtool/text.h"

namespace qvtool {
namespace {

using qvcommon::kGfxItemsOnPage1;
using qvcommon::kGfxPageLines;
using qvcommon::kMaxPages;
using qvcommon::kPageWidth;
using qvcommon::kTxtItemsOnPage1;
using qvcommon::kTxtPageLines;
constexpr uint8_t kPictureLink = 249;

std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

const uint8_t* Bytes(std::string_view s, size_t at) {
  return reinterpret_cast<const uint8_t*>(s.data()) + at;
}

// Why a stream that stopped short broke its bounds. The readers' limits are the packed size and
// the buffer; unpacking again with one limit lifted at a time tells which of them stopped it.
std::string WhyIncomplete(std::string_view file, size_t at, uint32_t packed, uint32_t capacity,
                          const UnpackResult& within) {
  constexpr uint32_t kRoomy = 1u << 20;
  std::vector<uint8_t> out(kRoomy);
  const UnpackResult wide = UnpackChunk(Bytes(file, at), packed, out.data(), kRoomy);
  if (wide.complete || wide.produced > within.produced)
    return "unpacks to more than the " + Thousands(capacity) + " bytes it may fill";
  const uint32_t rest = static_cast<uint32_t>(std::min<size_t>(file.size() - at, kRoomy));
  const UnpackResult longer = UnpackChunk(Bytes(file, at), rest, out.data(), kRoomy);
  if (longer.complete || longer.consumed > packed)
    return "reads past its " + Thousands(packed) + " packed bytes without an end code";
  return "a match reaches back before the start of its output (after " + Thousands(within.produced) +
         (within.produced == 1 ? " byte" : " bytes") + " of output from " + Thousands(within.consumed) +
         " packed bytes)";
}

// Unpacks [at, at + packed) of file into at most capacity bytes; answers the fault, or "" and the
// output when the stream ends with its end code and produces exactly expected bytes.
std::string UnpackPiece(std::string_view file, size_t at, uint32_t packed, uint32_t capacity,
                        uint32_t expected, std::string* out) {
  if (at + packed > file.size())
    return "lies past the end of the file (bytes " + Thousands(at) + " to " + Thousands(at + packed - 1) +
           ", the file has " + Thousands(file.size()) + ")";
  out->assign(capacity, '\0');
  const UnpackResult r =
      UnpackChunk(Bytes(file, at), packed, reinterpret_cast<uint8_t*>(out->data()), capacity);
  if (!r.complete) return WhyIncomplete(file, at, packed, capacity, r);
  out->resize(r.produced);
  if (r.produced != expected)
    return "unpacks to " + Thousands(r.produced) + " bytes; it must give " + Thousands(expected);
  return "";
}

bool IsMarkup(uint8_t b) {
  return b == 244 || b == 245 || b == 171 || b == 232 || b == 239 || b == 7 || b == 26 || b == kPictureLink;
}

// Characters that a page line draws: everything but markup, a link's two digits and the line end.
int DrawnWidth(std::string_view line) {
  int width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(line[i]);
    if (b == kPictureLink)
      i += 2;
    else if (!IsMarkup(b) && b != '\n')
      ++width;
  }
  return width;
}

void CheckPaged(int n, std::string_view text, std::vector<std::string>* faults) {
  const std::string name = ChunkName(n);
  for (size_t i = 0; i < text.size(); ++i) {
    // The pager starts a page two bytes after a CR; a CR without its LF shifts the page by one.
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
      faults->push_back(name + ": a CR without its LF at byte " + Thousands(i + 1));
      break;
    }
  }
  const auto crs = static_cast<int>(std::count(text.begin(), text.end(), '\r'));
  const int pages = (std::max(crs, 1) - 1) / kTxtPageLines + 1;  // txtread's shorter pages make more of them
  if (pages > kMaxPages)
    faults->push_back(name + ": " + std::to_string(pages) + " pages of " + std::to_string(kTxtPageLines) +
                      " lines in txtread; the readers hold at most " + std::to_string(kMaxPages));
  const std::vector<std::string_view> lines = qvcommon::SplitAtCr(text);
  for (size_t k = 0; k < lines.size(); ++k) {
    const int width = DrawnWidth(lines[k]);
    if (width > kPageWidth) {
      faults->push_back(name + ": line " + std::to_string(k + 1) + " draws " + std::to_string(width) +
                        " characters; a page line holds " + std::to_string(kPageWidth));
      break;
    }
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<uint8_t>(text[i]) != kPictureLink) continue;
    // Missing digits read as the zeros after the text, or as a pair that is no number: picture 0,
    // which shows nothing. A number past the picture file's directory names no picture.
    const auto digit = [&](size_t j) { return j < text.size() && text[j] >= '0' && text[j] <= '9'; };
    if (digit(i + 1) && digit(i + 2)) {
      const int k = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
      if (k > kPictureCount)
        faults->push_back(name + ": a picture link to picture " + std::to_string(k) + " at byte " +
                          Thousands(i + 1) + "; the picture file holds " + std::to_string(kPictureCount));
    }
  }
}

void CheckMenus(const std::vector<std::string>& chunks, std::vector<std::string>* faults) {
  int articles = 0, pictures = 0;
  const size_t before = faults->size();
  for (int s = 1; s <= kSectionCount; ++s) {
    const int n = ChunkOfSectionMenu(s);
    const std::string& text = chunks[static_cast<size_t>(n)];
    const int count = SectionEntryCount[s];
    const std::string name = ChunkName(n);
    // The last line may go without its CR LF; every line before it needs all 33 bytes.
    const size_t least = static_cast<size_t>(count) * kSectionMenuLineBytes - 2;
    if (text.size() < least) {
      faults->push_back(name + ": " + Thousands(text.size()) + " bytes; its " + std::to_string(count) +
                        " lines need at least " + Thousands(least));
      continue;
    }
    bool selectable = false;
    for (int k = 0; k < count; ++k) {
      const size_t at = static_cast<size_t>(k) * kSectionMenuLineBytes;
      const char kind = text[at + kSectionMenuTitleBytes];
      const std::string line = name + ", line " + std::to_string(k + 1);
      if (kind < '0' || kind > '2') {
        faults->push_back(line + ": kind '" + cp::ToUtf8(std::string(1, kind)) + "' is none of 0, 1, 2");
        continue;
      }
      if (k + 1 < count && (text[at + 31] != '\r' || text[at + 32] != '\n')) {
        faults->push_back(line + ": bytes 32 and 33 are not CR LF; every later line is read shifted");
        break;
      }
      if (text.substr(at, kSectionMenuTitleBytes).find_first_of("\r\n") != std::string::npos)
        faults->push_back(line + ": a line end inside the title");
      articles += kind == '1';
      pictures += kind == '2';
      selectable = selectable || kind != '0';
    }
    if (!selectable) faults->push_back(name + ": no article or picture to choose");
  }
  // Counts over menus that are read shifted or cut short would only repeat those faults.
  if (faults->size() != before) return;
  if (articles != kArticleCount)
    faults->push_back("the section menus hold " + std::to_string(articles) + " articles; the archive holds " +
                      std::to_string(kArticleCount));
  if (pictures > kPictureCount)
    faults->push_back("the section menus hold " + std::to_string(pictures) +
                      " pictures; the picture file holds " + std::to_string(kPictureCount));
}

void CheckMainMenu(std::string_view text, std::vector<std::string>* faults) {
  const std::string name = ChunkName(kMainMenuChunk);
  struct Reader {
    const char* name;
    int lines, onPage1;
  };
  for (const Reader& reader :
       {Reader{"gfxread", kGfxPageLines, kGfxItemsOnPage1}, Reader{"txtread", kTxtPageLines, kTxtItemsOnPage1}}) {
    MenuScan scan;
    ScanMenuText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), reader.lines + 1,
                 &scan);
    const uint32_t items = std::min<uint32_t>(scan.opened, kMainMenuItems);
    if (items != kMainMenuItems) {
      faults->push_back(name + ": " + std::to_string(items) + " items; the readers need " +
                        std::to_string(kMainMenuItems));
      return;
    }
    for (uint32_t k = 1; k <= items; ++k) {
      const int want = static_cast<int>(k) <= reader.onPage1 ? 1 : 2;
      if (scan.items[k].page != want) {
        faults->push_back(name + ": " + reader.name + " finds item " + std::to_string(k) + " on page " +
                          std::to_string(scan.items[k].page) + "; its page split needs page " +
                          std::to_string(want));
        break;
      }
    }
  }
}

}  // namespace

std::string ChunkName(int n) {
  const std::string chunk = " (chunk " + std::to_string(n) + ")";
  if (n >= kFirstArticleChunk) return "article " + std::to_string(n - kFirstArticleChunk + 1) + chunk;
  if (n >= kFirstSectionMenuChunk) return "section " + std::to_string(n - kFirstSectionMenuChunk + 1) + " menu" + chunk;
  switch (n) {
    case 1:
    case 2:
    case 3:
      return "start screen " + std::to_string(n) + chunk;
    case kMainMenuChunk:
      return "main menu" + chunk;
    case kPictureNoticeTextChunk:
      return "picture notice" + chunk;
    case kFarewellScreenChunk:
      return "farewell screen" + chunk;
    case kFarewellTextChunk:
      return "farewell text" + chunk;
    case kHelpTextChunk:
      return "help" + chunk;
    default:
      return "chunk " + std::to_string(n);
  }
}

ChunkText DecodeChunk(std::string_view archive, int n) {
  ChunkText c;
  const std::string fault = UnpackPiece(archive, ChunkOffset(static_cast<uint16_t>(n)), PackedSize[n],
                                        kTextBufferSize, UnpackedSize[n], &c.text);
  if (!fault.empty()) {
    c.text.clear();
    c.fault = ChunkName(n) + ": " + fault;
  }
  return c;
}

std::vector<Entry> BuildCatalogue(const std::array<std::string, kSectionCount>& menus) {
  std::vector<Entry> entries;
  int articles = 0, pictures = 0;
  for (int s = 1; s <= kSectionCount; ++s) {
    const std::string& menu = menus[static_cast<size_t>(s - 1)];
    for (int j = 1; j <= SectionEntryCount[s]; ++j) {
      std::string line(kSectionMenuTitleBytes + 1, '\0');
      const size_t at = static_cast<size_t>(j - 1) * kSectionMenuLineBytes;
      if (at < menu.size())
        line = (menu.substr(at, kSectionMenuTitleBytes + 1) + line).substr(0, kSectionMenuTitleBytes + 1);
      Entry e;
      e.section = s;
      e.entry = j;
      e.title = line.substr(0, kSectionMenuTitleBytes);
      e.title.erase(e.title.find_last_not_of(' ') + 1);
      const char digit = line[kSectionMenuTitleBytes];
      e.kind = static_cast<uint8_t>(digit - '0');
      if (digit == '1') e.number = ++articles;
      if (digit == '2') e.number = ++pictures;
      entries.push_back(e);
    }
  }
  return entries;
}

std::string KindName(int kind) {
  switch (kind) {
    case 0:
      return "heading";
    case 1:
      return "article";
    case 2:
      return "picture";
    default:
      return "kind " + std::to_string(kind);
  }
}

bool DecodePicture(std::string_view file, int k, Picture* picture, std::string* fault) {
  const uint16_t* row = PictureDirectory[k - 1];
  const std::string name = "picture " + std::to_string(k);
  size_t at = PictureOffset(static_cast<uint8_t>(k));
  std::string header;
  std::string why =
      UnpackPiece(file, at, row[kHeaderPieceWord - 1], kHeaderPieceSize, kHeaderPieceSize, &header);
  if (!why.empty()) {
    *fault = name + ", header piece: " + why;
    return false;
  }
  at += row[kHeaderPieceWord - 1];
  const auto u = [&](size_t i) { return static_cast<uint8_t>(header[i]); };
  picture->width = u(8) << 8 | u(9);
  picture->height = u(10) << 8 | u(11);
  std::copy(header.begin() + 32, header.begin() + 800, picture->palette.begin());
  int pieces = 0;
  while (pieces < kPictureWords - kFirstDataWord + 1 && row[kFirstDataWord - 1 + pieces] != 0) ++pieces;
  const uint32_t total = static_cast<uint32_t>(picture->width) * static_cast<uint32_t>(picture->height);
  const uint32_t needed = (total + kDataPieceSize - 1) / kDataPieceSize;
  // The PCX export gathers a row in 640 bytes, and a centred picture must fit the screen.
  if (picture->width < 1 || picture->width > 640 || picture->height < 1 || picture->height > 480) {
    *fault = name + ", header piece: " + std::to_string(picture->width) + " x " +
             std::to_string(picture->height) + " pixels; a picture has 1 to 640 x 1 to 480";
    return false;
  }
  if (needed != static_cast<uint32_t>(pieces)) {
    *fault = name + ", header piece: " + std::to_string(picture->width) + " x " +
             std::to_string(picture->height) + " pixels need " + std::to_string(needed) +
             " data pieces; the directory has " + std::to_string(pieces);
    return false;
  }
  picture->pixels.clear();
  picture->pixels.reserve(total);
  for (int p = 0; p < pieces; ++p) {
    const uint16_t packed = row[kFirstDataWord - 1 + p];
    const uint32_t expected = std::min(kDataPieceSize, total - static_cast<uint32_t>(p) * kDataPieceSize);
    std::string pixels;
    why = UnpackPiece(file, at, packed, kDataPieceSize, expected, &pixels);
    if (!why.empty()) {
      *fault = name + ", piece " + std::to_string(p + kFirstDataWord) + " (data piece " +
               std::to_string(p + 1) + " of " + std::to_string(pieces) + "): " + why;
      return false;
    }
    picture->pixels.insert(picture->pixels.end(), pixels.begin(), pixels.end());
    at += packed;
  }
  return true;
}

std::vector<std::string> CheckTextArchive(std::string_view archive) {
  std::vector<std::string> faults;
  const uint32_t needed = ChunkOffset(kChunkCount) + PackedSize[kChunkCount];
  int firstPast = 0;
  for (int n = 1; n <= kChunkCount && firstPast == 0; ++n)
    if (ChunkOffset(static_cast<uint16_t>(n)) + PackedSize[n] > archive.size()) firstPast = n;
  if (firstPast != 0) {
    faults.push_back(Thousands(archive.size()) + " bytes; the directory needs " + Thousands(needed) +
                     ", so chunks " + std::to_string(firstPast) + " to " + std::to_string(kChunkCount) +
                     " are cut off (" + ChunkName(firstPast) + " first)");
  }
  std::vector<std::string> texts(kChunkCount + 1);
  bool allText = true;
  for (int n = 1; n < (firstPast != 0 ? firstPast : kChunkCount + 1); ++n) {
    ChunkText c = DecodeChunk(archive, n);
    if (!c.fault.empty()) {
      faults.push_back(c.fault);
      allText = false;
    }
    texts[static_cast<size_t>(n)] = std::move(c.text);
  }
  // The text rules need every menu; a chunk that did not unpack is reported already.
  if (allText && firstPast == 0) {
    const std::vector<std::string> rules = CheckTextRules(texts);
    faults.insert(faults.end(), rules.begin(), rules.end());
  }
  return faults;
}

std::vector<std::string> CheckTextRules(const std::vector<std::string>& chunks) {
  std::vector<std::string> faults;
  CheckMenus(chunks, &faults);
  CheckMainMenu(chunks[kMainMenuChunk], &faults);
  for (int n : {kMainMenuChunk, kPictureNoticeTextChunk, kHelpTextChunk})
    CheckPaged(n, chunks[static_cast<size_t>(n)], &faults);
  for (int n = kFirstArticleChunk; n <= kChunkCount; ++n)
    CheckPaged(n, chunks[static_cast<size_t>(n)], &faults);
  return faults;
}

std::vector<std::string> CheckPictureFile(std::string_view file) {
  std::vector<std::string> faults;
  const uint32_t needed = PictureFileSize();
  int firstPast = 0;
  for (int k = 1; k <= kPictureCount && firstPast == 0; ++k) {
    uint32_t end = PictureOffset(static_cast<uint8_t>(k));
    for (int w = kHeaderPieceWord; w <= kPictureWords; ++w) end += PictureDirectory[k - 1][w - 1];
    if (end > file.size()) firstPast = k;
  }
  if (firstPast != 0)
    faults.push_back(Thousands(file.size()) + " bytes; the directory needs " + Thousands(needed) +
                     ", so pictures " + std::to_string(firstPast) + " to " + std::to_string(kPictureCount) +
                     " are cut off");
  for (int k = 1; k < (firstPast != 0 ? firstPast : kPictureCount + 1); ++k) {
    Picture picture;
    std::string fault;
    if (!DecodePicture(file, k, &picture, &fault)) faults.push_back(fault);
  }
  return faults;
}

}  // namespace qvtool
