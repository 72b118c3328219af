// Fuzz target: the main menu's chunk as an arbitrary text, BuildMainMenuItems over it, every
// item highlighted with its title and hit by the pointer (built once for each reader).
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "archive/archive.h"
#include "core/codes.h"
#include "core/reader.h"
#include "core/reader_state.h"
#include "tests/fuzz/fuzz_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kTarget = "fuzz_main_menu";
constexpr uint8_t kItemMark = 232;

struct ExpectedItem {
  std::vector<uint8_t> text;  // the bytes between the item's marks (or up to the end of the text)
};

// The items as the marks pair up: a mark opens an item, the next mark closes it, and an item
// whose closing mark is missing ends with the text.
std::vector<ExpectedItem> PairMarks(uint32_t length) {
  std::vector<ExpectedItem> items;
  for (uint32_t j = 1; j <= length; ++j) {
    if (TextByte(j) != kItemMark) continue;
    ExpectedItem item;
    while (j < length) {
      ++j;
      if (TextByte(j) == kItemMark) break;
      item.text.push_back(TextByte(j));
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::string Item(uint16_t k) { return "item " + std::to_string(k); }

// Templates, so that only this reader's record type is looked into.
template <typename Item>
bool CanBeHit(const Item& item) {
  if constexpr (std::is_same_v<Item, GraphicalMenuItem>) {
    return item.left <= item.right && item.top <= item.bottom;
  } else {
    return item.left <= item.right;
  }
}

// The pointer on the item's first character (its top-left pixel in the graphical reader).
template <typename Item>
uint8_t HitAtFirstCharacter(const Item& item) {
  if constexpr (std::is_same_v<Item, GraphicalMenuItem>) {
    return MainMenuHitTest(item.page, item.left, item.top);
  } else {
    return MainMenuHitTest(item.page, item.left, static_cast<uint16_t>(item.row + 6));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::BootReaderMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Machine& m = qvfuzz::BootReaderMachine();
  qvfuzz::PutText({data, size});
  InitReaderState();
  Reader.mainMenuActive = 1;
  BuildMainMenuItems();

  const std::vector<ExpectedItem> expected = PairMarks(TextLength(kMainMenuChunk));
  for (uint16_t k = 1; k <= kMainMenuItems; ++k) {
    const MainMenuItem& item = MainMenuItemAt(k);
    if (k > expected.size()) {
      const MainMenuItem none{};
      QV_FUZZ_CHECK(kTarget, std::memcmp(&item, &none, sizeof item) == 0, Item(k) + ": not in the text yet not empty");
      continue;
    }
    const std::vector<uint8_t>& text = expected[k - 1].text;
    QV_FUZZ_CHECK(kTarget, item.page >= 1, Item(k) + ": on no page");
    const size_t title = std::min<size_t>(std::min<size_t>(text.size(), 255), kMenuTitleChars);
    QV_FUZZ_CHECK(kTarget, item.titleLength == title, Item(k) + ": title length");
    QV_FUZZ_CHECK(kTarget, title == 0 || std::memcmp(item.title, text.data(), title) == 0, Item(k) + ": title differs from its text");
  }

  // Every item highlighted on its page, with the title line, and hit where it stands.
  for (uint16_t k = 1; k <= kMainMenuItems; ++k) {
    const MainMenuItem item = MainMenuItemAt(k);
    if (item.page == 0) continue;
    Reader.textPage = item.page;
    Reader.previousCursor = static_cast<uint16_t>(k == 1 ? kMainMenuItems : k - 1);
    Reader.cursor = k;
    ShowMainMenuTitle();
    qvfuzz::CheckMachine(kTarget, m, "ShowMainMenuTitle");
    if (!CanBeHit(item)) continue;
    Reader.pointerArmed = 1;
    Reader.cursor = 0;
    const uint8_t hit = HitAtFirstCharacter(item);
    QV_FUZZ_CHECK(kTarget, hit == 1, Item(k) + ": the pointer on its first character does not hit it");
    QV_FUZZ_CHECK(kTarget, Reader.cursor >= 1 && Reader.cursor <= k && MainMenuItemAt(Reader.cursor).page == item.page,
                  Item(k) + ": the hit chose an item of another page");
  }
  return 0;
}
