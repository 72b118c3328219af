// Takes the marked code listings out of the sources.
#include "tools/builder/texts/listings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "platform/codepage.h"
#include "tools/builder/texts/notation.h"

namespace qvbuild {
namespace {

std::string Lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool IsIdentifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

// The first word of the listing's code, lower case.
std::string FirstWord(const std::string& source) {
  size_t i = 0;
  while (i < source.size()) {
    while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i]))) ++i;
    if (source.compare(i, 1, "{") == 0) {
      i = source.find('}', i);
      if (i == std::string::npos) return {};
      ++i;
      continue;
    }
    size_t j = i;
    while (j < source.size() && std::isalpha(static_cast<unsigned char>(source[j]))) ++j;
    return Lower(source.substr(i, j - i));
  }
  return {};
}

bool ReadListingsOf(const std::filesystem::path& file, const std::string& label, std::set<std::string>* names,
                    std::vector<Listing>* listings, std::string* error) {
  std::string contents;
  if (!ReadWholeFile(file.string(), &contents, error)) return false;
  Listing* open = nullptr;
  int number = 0, openedAt = 0;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string raw = contents.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string at = label + ":" + std::to_string(number);
    if (raw.rfind("%%", 0) == 0) {
      const std::string comment = Trim(raw.substr(2));
      if (comment.rfind("listing", 0) == 0 && (comment.size() == 7 || comment[7] == ' ')) {
        if (open) {
          *error = at + ": a listing inside listing \"" + open->name + "\" (not ended by \"%% end listing\")";
          return false;
        }
        const std::string rest = Trim(comment.substr(7));
        const size_t space = rest.find(' ');
        const std::string kind = rest.substr(0, space);
        const std::string name = space == std::string::npos ? "" : Trim(rest.substr(space + 1));
        if (kind != "pascal" && kind != "nasm") {
          *error = at + ": a listing is \"pascal NAME\" or \"nasm NAME\", not \"" + rest + "\"";
          return false;
        }
        if (!IsIdentifier(name)) {
          *error = at + ": the listing's name \"" + name + "\" is not an identifier";
          return false;
        }
        if (!names->insert(Lower(name)).second) {
          *error = at + ": a second listing named \"" + name + "\"";
          return false;
        }
        listings->push_back({kind, name, at, {}});
        open = &listings->back();
        openedAt = number;
      } else if (comment == "end listing") {
        if (!open) {
          *error = at + ": \"%% end listing\" without its listing";
          return false;
        }
        open = nullptr;
      }
      continue;
    }
    if (!open) continue;
    TextLine line;
    if (!ParseNotationLine(raw, label, number, TextKind::kPaged, &line, error)) return false;
    std::string bytes;
    for (char ch : line.bytes)
      if (!IsMarkupByte(static_cast<uint8_t>(ch))) bytes += ch;
    open->source += cp::ToUtf8(bytes) + "\n";
  }
  if (open) {
    *error = label + ":" + std::to_string(openedAt) + ": listing \"" + open->name + "\" not ended by \"%% end listing\"";
    return false;
  }
  return true;
}

}  // namespace

bool ExtractListings(const std::string& sourceDir, std::vector<Listing>* listings, std::string* error) {
  listings->clear();
  std::set<std::string> names;
  for (const char* folder : {"articles", "pools"}) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(sourceDir) / folder, ec))
      if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
      if (!ReadListingsOf(file, std::string(folder) + "/" + file.filename().string(), &names, listings, error)) return false;
  }
  return true;
}

std::string CompilableSource(const Listing& listing) {
  if (listing.kind != "pascal") return listing.source;
  const std::string first = FirstWord(listing.source);
  if (first == "program" || first == "unit") return listing.source;
  const std::string lower = Lower(listing.source);
  const std::string uses = first == "uses" ? "" : "uses Crt, Dos;\n";
  std::string tail = lower;
  while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back()))) tail.pop_back();
  const bool hasMain = tail.size() >= 4 && tail.compare(tail.size() - 4, 4, "end.") == 0;
  std::string out = "program Listing_" + listing.name + ";\n" + uses + listing.source;
  if (!hasMain) out += "\nbegin\nend.\n";
  return out;
}

}  // namespace qvbuild
