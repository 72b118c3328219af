// The code listings of the texts, marked in the sources between the comment lines
// "%% listing pascal NAME" (or "%% listing nasm NAME") and "%% end listing", taken out so
// that the tests can compile them.
#pragma once

#include <string>
#include <vector>

namespace qvbuild {

struct Listing {
  std::string kind;    // "pascal" or "nasm"
  std::string name;    // an identifier, unique in the issue
  std::string where;   // file:line of its first line
  std::string source;  // UTF-8, markup left out, one line of the text a line
};

// Every listing of articles/*.txt and pools/*.txt under sourceDir, in file order. Fails with
// the file and line of a marker that is not closed, not known or names a listing twice.
bool ExtractListings(const std::string& sourceDir, std::vector<Listing>* listings, std::string* error);

// What the compiler is given: a Pascal listing that is a whole program or unit as it
// stands; a main block without its program line gets one; procedures and functions alone
// go into a program with an empty main block. Both use the units Crt and Dos unless the
// listing names its own. NASM listings as they stand.
std::string CompilableSource(const Listing& listing);

}  // namespace qvbuild
