// qvtool: the catalogue, articles, search, pictures and a check of the data files, outside the
// readers.
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/chunk_directory.h"
#include "gfx/picture_directory.h"
#include "platform/codepage.h"
#include "platform/dos_names.h"
#include "platform/process/data_folder.h"
#include "tools/qvtool/image.h"
#include "tools/qvtool/issue.h"
#include "tools/qvtool/text.h"

#ifndef QVTOOL_VERSION
#define QVTOOL_VERSION "unknown"
#endif

namespace {

using namespace qvtool;

// Exit codes: what scripts can tell apart.
constexpr int kOk = 0;
constexpr int kNotFound = 1;  // check found a fault, search found nothing
constexpr int kUsage = 2;
constexpr int kInputError = 3;   // a data file cannot be read, or the part asked for does not decode
constexpr int kOutputError = 4;  // the output file or standard output cannot be written

constexpr char kUsageText[] =
    "usage: qvtool [-C DIR] COMMAND [ARGS]\n"
    "\n"
    "The contents of ZORBIKAN #10 from \"qv#10.txt\" and \"qv#10.pic\": in the current folder,\n"
    "else where the readers find them (the installed issue; qvtool(1) tells the order).\n"
    "\n"
    "commands:\n"
    "  list                     the catalogue: section, entry, kind, number, title (tab-separated)\n"
    "  cat [--colour=WHEN] N    article N (1-208) as text; WHEN is auto (default), always or never\n"
    "  cat --help-text          the readers' help text\n"
    "  search WORD...           articles that hold every word, accents and case ignored\n"
    "  picture N FILE.png       picture N (1-39) as an indexed PNG in its own palette\n"
    "  picture N FILE.pcx       picture N as the PCX file that gfxread exports\n"
    "  check                    verify both data files against the compiled-in directories\n"
    "\n"
    "options:\n"
    "  -C DIR, --dir DIR        read the data files from DIR only\n"
    "  -h, --help               this text\n"
    "  --version                the version\n"
    "\n"
    "exit status: 0 ok, 1 a check failed or nothing found, 2 usage error,\n"
    "3 a data file cannot be read or does not decode, 4 an output cannot be written.\n";

struct Options {
  // -C's folder; without -C the files come from the first folder of the search that holds them.
  std::string dir;
  bool dirGiven = false;
  std::string colour = "auto";
  bool colourGiven = false;
  bool helpText = false;
  std::vector<std::string> words;  // the command and its arguments
};

struct Failure {
  int code;
};

[[noreturn]] void Fail(int code, const std::string& message) {
  std::fprintf(stderr, "qvtool: %s\n", message.c_str());
  throw Failure{code};
}

[[noreturn]] void UsageError(const std::string& message) {
  Fail(kUsage, message + " (qvtool --help tells more)");
}

void Out(std::string_view s) {
  if (std::fwrite(s.data(), 1, s.size(), stdout) != s.size())
    Fail(kOutputError, "cannot write standard output");
}

// Where the command's data files are read from: -C's folder, else the first folder of the
// readers' search that holds every one of them, else the current folder (whose missing file
// the command then reports).
std::string FolderFor(const Options& o, const std::vector<std::string>& names) {
  if (o.dirGiven) return o.dir;
  return plat::FirstFolderHolding(plat::DataFolders(QV_DATA_FOLDER, plat::ProcessPlaces()), names).value_or(".");
}

// A data file of folder, as a DOS name: "QV#10.TXT" serves for qv#10.txt.
std::string PathOf(const std::string& folder, const char* name) {
  return plat::DosPath(folder + "/" + name, plat::NameUse::kRead);
}

std::string TextPath(const Options& o) { return PathOf(FolderFor(o, {kTextFileName}), kTextFileName); }

std::string ReadWholeFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) Fail(kInputError, "cannot open " + path + ": " + std::strerror(errno));
  std::string bytes;
  char block[65536];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
  const bool bad = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (bad) Fail(kInputError, "cannot read " + path + ": " + std::strerror(err));
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) Fail(kOutputError, "cannot create " + path + ": " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int err = errno;
  if (std::fclose(f) != 0 || !written)
    Fail(kOutputError, "cannot write " + path + ": " + std::strerror(written ? errno : err));
}

// A number argument: decimal digits only, within [1, last].
int NumberArgument(const std::string& what, const std::string& text, int last) {
  const bool digits =
      !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
  const int n = digits ? std::atoi(text.c_str()) : 0;
  if (n < 1 || n > last)
    UsageError(what + " must be a number from 1 to " + std::to_string(last) + ", not '" + text + "'");
  return n;
}

std::string Chunk(const std::string& archive, const std::string& path, int n) {
  ChunkText c = DecodeChunk(archive, n);
  if (!c.fault.empty()) Fail(kInputError, path + ": " + c.fault + " (qvtool check tells more)");
  return c.text;
}

std::vector<Entry> Catalogue(const std::string& archive, const std::string& path) {
  std::array<std::string, kSectionCount> menus;
  for (int s = 1; s <= kSectionCount; ++s) menus[static_cast<size_t>(s - 1)] = Chunk(archive, path, ChunkOfSectionMenu(s));
  return BuildCatalogue(menus);
}

void ExpectArguments(const Options& o, size_t count, const char* form) {
  if (o.words.size() != count + 1) UsageError(std::string("usage: qvtool ") + form);
}

void ExpectNoColour(const Options& o) {
  if (o.colourGiven) UsageError("--colour belongs to cat");
}

int List(const Options& o) {
  ExpectArguments(o, 0, "list");
  const std::string path = TextPath(o);
  std::string out;
  for (const Entry& e : Catalogue(ReadWholeFile(path), path)) {
    out += std::to_string(e.section) + '\t' + std::to_string(e.entry) + '\t' + KindName(e.kind) + '\t' +
           (e.number != 0 ? std::to_string(e.number) : "-") + '\t' + cp::ToUtf8(e.title) + '\n';
  }
  Out(out);
  return kOk;
}

bool ColourWanted(const std::string& when) {
  if (when == "always") return true;
  if (when == "never") return false;
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && (noColour == nullptr || *noColour == '\0') &&
         !(term != nullptr && std::string_view(term) == "dumb");
}

int Cat(const Options& o) {
  if (o.colour != "auto" && o.colour != "always" && o.colour != "never")
    UsageError("--colour takes auto, always or never, not '" + o.colour + "'");
  int chunk = kHelpTextChunk;
  if (o.helpText) {
    ExpectArguments(o, 0, "cat --help-text");
  } else {
    ExpectArguments(o, 1, "cat N");
    chunk = ChunkOfArticle(NumberArgument("the article", o.words[1], kArticleCount));
  }
  const std::string path = TextPath(o);
  Out(PlainText(Chunk(ReadWholeFile(path), path, chunk), ColourWanted(o.colour)));
  return kOk;
}

int Search(const Options& o) {
  ExpectNoColour(o);
  std::vector<std::u32string> words;
  for (size_t i = 1; i < o.words.size(); ++i) {
    std::u32string folded;
    if (!FoldForSearch(o.words[i], &folded)) UsageError("a word is not valid UTF-8");
    // Each argument may hold several words, as one quoted phrase does.
    size_t start = 0;
    for (size_t j = 0; j <= folded.size(); ++j) {
      if (j < folded.size() && folded[j] != U' ' && folded[j] != U'\t') continue;
      if (j > start) words.push_back(folded.substr(start, j - start));
      start = j + 1;
    }
  }
  if (words.empty()) UsageError("usage: qvtool search WORD...");
  const std::string path = TextPath(o);
  const std::string archive = ReadWholeFile(path);
  std::vector<std::string> titles(kArticleCount + 1);
  for (const Entry& e : Catalogue(archive, path))
    if (e.kind == 1 && e.number >= 1 && e.number <= kArticleCount)
      titles[static_cast<size_t>(e.number)] = cp::ToUtf8(e.title);
  bool found = false;
  for (int a = 1; a <= kArticleCount; ++a) {
    const std::vector<std::string> lines = PlainLines(Chunk(archive, path, ChunkOfArticle(a)));
    std::string out;
    for (int k : MatchingLines(lines, words))
      out += std::to_string(a) + '\t' + titles[static_cast<size_t>(a)] + '\t' + std::to_string(k) + '\t' +
             lines[static_cast<size_t>(k - 1)] + '\n';
    found = found || !out.empty();
    Out(out);
  }
  if (!found) {
    std::fprintf(stderr, "qvtool: no article holds every word\n");
    return kNotFound;
  }
  return kOk;
}

bool EndsWith(std::string s, const char* suffix) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t n = std::strlen(suffix);
  return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

int PictureCommand(const Options& o) {
  ExpectNoColour(o);
  ExpectArguments(o, 2, "picture N FILE.png|FILE.pcx");
  const int k = NumberArgument("the picture", o.words[1], kPictureCount);
  const std::string& target = o.words[2];
  const bool png = EndsWith(target, ".png");
  if (!png && !EndsWith(target, ".pcx"))
    UsageError("the picture's file must end in .png or .pcx: '" + target + "'");
  const std::string path = PathOf(FolderFor(o, {kPictureFileName}), kPictureFileName);
  Picture picture;
  std::string fault;
  if (!DecodePicture(ReadWholeFile(path), k, &picture, &fault))
    Fail(kInputError, path + ": " + fault + " (qvtool check tells more)");
  std::string bytes;
  if (!png)
    bytes = EncodePcx(picture);
  else if (!EncodePng(picture, &bytes, &fault))
    Fail(kOutputError, "cannot encode " + target + ": " + fault);
  WriteWholeFile(target, bytes);
  return kOk;
}

// One file's report: each fault on a line of its own, then a summary line.
int Report(const char* name, const std::vector<std::string>& faults, int parts, const char* partName) {
  std::string out;
  for (const std::string& f : faults) out += std::string(name) + ": " + f + '\n';
  if (faults.empty())
    out += std::string(name) + ": ok, " + std::to_string(parts) + " " + partName + "\n";
  else
    out += std::string(name) + ": " + std::to_string(faults.size()) +
           (faults.size() == 1 ? " fault\n" : " faults\n");
  Out(out);
  return faults.empty() ? kOk : kNotFound;
}

int Check(const Options& o) {
  ExpectNoColour(o);
  ExpectArguments(o, 0, "check");
  // Both files are checked even when one of them cannot be read; that one decides the exit code.
  int result = kOk;
  int readError = kOk;
  const std::string folder = FolderFor(o, {kTextFileName, kPictureFileName});
  const auto one = [&](const char* name, auto check, int parts, const char* partName) {
    std::string bytes;
    try {
      bytes = ReadWholeFile(PathOf(folder, name));
    } catch (const Failure& f) {
      readError = f.code;
      return;
    }
    if (Report(name, check(bytes), parts, partName) != kOk) result = kNotFound;
  };
  one(kTextFileName, CheckTextArchive, kChunkCount, "chunks");
  one(kPictureFileName, CheckPictureFile, kPictureCount, "pictures");
  return readError != kOk ? readError : result;
}

Options Parse(int argc, char** argv) {
  Options o;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](const std::string& name) {
      if (i + 1 >= argc) UsageError(name + " needs a folder");
      return std::string(argv[++i]);
    };
    if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
      o.words.push_back(a);
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "-h" || a == "--help") {
      Out(kUsageText);
      throw Failure{kOk};
    } else if (a == "--version") {
      Out("qvtool " QVTOOL_VERSION "\nLicence: MIT\n");
      throw Failure{kOk};
    } else if (a == "-C" || a == "--dir") {
      o.dir = value(a);
      o.dirGiven = true;
    } else if (a.rfind("-C", 0) == 0) {
      o.dir = a.substr(2);
      o.dirGiven = true;
    } else if (a.rfind("--dir=", 0) == 0) {
      o.dir = a.substr(6);
      o.dirGiven = true;
    } else if (a.rfind("--colour=", 0) == 0 || a.rfind("--color=", 0) == 0) {
      o.colour = a.substr(a.find('=') + 1);
      o.colourGiven = true;
    } else if (a == "--help-text") {
      o.helpText = true;
    } else {
      UsageError("unknown option '" + a + "'");
    }
  }
  if (o.dirGiven && o.dir.empty()) UsageError("the folder of -C is empty");
  return o;
}

int Run(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  if (o.words.empty()) UsageError("no command");
  const std::string& command = o.words[0];
  if (o.helpText && command != "cat") UsageError("--help-text belongs to cat");
  if (command == "list") return ExpectNoColour(o), List(o);
  if (command == "cat") return Cat(o);
  if (command == "search") return Search(o);
  if (command == "picture") return PictureCommand(o);
  if (command == "check") return Check(o);
  UsageError("unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char** argv) {
  int code = kOk;
  try {
    code = Run(argc, argv);
  } catch (const Failure& f) {
    code = f.code;
  }
  if (std::fflush(stdout) != 0 && code == kOk) {
    std::fprintf(stderr, "qvtool: cannot write standard output\n");
    code = kOutputError;
  }
  return code;
}
