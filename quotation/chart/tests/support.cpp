/*
 * Gives the chart tests throwaway surroundings: temporary program and configuration folders, raw
 * file access, hand-filled markets, drawing surfaces in memory and an image list of plain squares.
 * The program folder is shared by the whole process: the run sets one at its start, a
 * ChartTestFolder replaces it for its own life and then puts the run's folder back. Two such
 * objects therefore must not overlap. Markets built here pass to the shared market table, which
 * the ChartTestFolder empties at its end, so stock pointers from that table must not be used after
 * it.
 */
#include "quotation/chart/tests/support.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/base/tests/temp_folder.h"
#include "platform/paths.h"
#include "quotation/chart/ChartSettings.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

// The program folder of the whole test program, so that start-up work (the
// settings object cleans the block definitions) never writes beside the
// test binary; a test's own folder gives way to it again when it ends.
class ProcessFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X letters, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/quotechart-run-XXXXXX";
    native = std::string(mkdtemp(pattern)) + "/";
    UseProgramFolder(platform::WindowsPath(native).c_str());
  }
  void TearDown() override {
    // With an error code the removal reports failure instead of throwing, so a leftover folder
    // cannot fail the run.
    std::error_code ignored;
    std::filesystem::remove_all(native, ignored);
  }
  std::string native;
};

// Registered during static initialisation; the test framework owns and deletes the object. Its
// path stays empty until the framework calls SetUp at the start of the run.
ProcessFolder* const processFolder =
    static_cast<ProcessFolder*>(::testing::AddGlobalTestEnvironment(new ProcessFolder));

}  // namespace

ChartTestFolder::ChartTestFolder() {
  char pattern[] = "/tmp/quotechart-XXXXXX";
  native_ = std::string(mkdtemp(pattern)) + "/";
  UseProgramFolder(Windows(""));
}

ChartTestFolder::~ChartTestFolder() {
  FreeAllBourseInfo();
  std::error_code ignored;
  std::filesystem::remove_all(native_, ignored);
  // The path is empty when the run's folder was not set up, and then there is nothing to go back
  // to.
  if (!processFolder->native.empty()) UseProgramFolder(platform::WindowsPath(processFolder->native).c_str());
}

std::string ChartTestFolder::Native(const std::string& relative) const { return native_ + relative; }

CString ChartTestFolder::Windows(const std::string& relative) const {
  return platform::WindowsPath(native_ + relative).c_str();
}

// Creates missing parent folders and replaces an existing file. The stream is a temporary, closed
// at the end of the statement, so a read straight afterwards sees the bytes.
void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, just as an empty file does; FileExists tells
// the two apart.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

CodeInfo MakeCode(uint16_t type, const char* code) {
  CodeInfo key{};
  key.type = static_cast<short>(type);
  strncpy(key.code, code, sizeof key.code);
  return key;
}

// Works in two passes: the first finds the number of stocks and the highest kind slot, because the
// record needs both before it can be filled; the second writes kinds and stocks with one running
// position.
CQVBourseInfo* AddTestMarket(uint16_t bourse, const std::vector<TestKind>& kinds) {
  CQVBourseInfo* record = new CQVBourseInfo(static_cast<short>(bourse));
  int total = 0, slots = 0;
  for (const TestKind& kind : kinds) {
    total += static_cast<int>(kind.codes.size());
    slots = std::max(slots, GetKindIndex(static_cast<short>(kind.type)) + 1);
  }
  record->kindCount = static_cast<short>(slots);
  for (int slot = 0; slot < slots; ++slot) {
    snprintf(record->kinds[slot].name, sizeof record->kinds[slot].name, "kind%d", slot);
    record->kinds[slot].type = static_cast<short>(bourse | slot);
    // Slots that no given kind fills keep this value, one past the last stock.
    record->kinds[slot].firstIndex = static_cast<uint16_t>(total);
  }
  std::vector<StockUserInfo*>* stocks = record->EnsureStockCount(total);
  int position = 0;
  for (const TestKind& kind : kinds) {
    KindRecord& entry = record->kinds[GetKindIndex(static_cast<short>(kind.type))];
    entry.type = static_cast<short>(kind.type);
    entry.stockCount = static_cast<uint16_t>(kind.codes.size());
    // The number of stocks in the kinds before: two kinds of one code each begin at 0 and 1.
    entry.firstIndex = static_cast<uint16_t>(position);
    entry.priceUnit = 1000;
    entry.totalMinutes = 240;
    entry.elapsedMinutes = 120;
    for (const std::string& code : kind.codes) {
      StockUserInfo* stock = (*stocks)[position];
      stock->codeInfo = MakeCode(kind.type, code.c_str());
      record->AddStockKeys(stock->GetCode(), "", "", position);
      ++position;
    }
  }
  if (!AddBourseInfo(record)) {
    // the market is there already (a test that lists it again): it stays
    record->ClearStocks();
    // The refused record still belongs to this function. The caller gets the record already in the
    // table, and the kinds passed this time are dropped.
    delete record;
    return GetBourseInfo(static_cast<short>(bourse));
  }
  return record;
}

MemorySurface::MemorySurface(int width, int height, COLORREF fill) {
  dc_.CreateCompatibleDC(nullptr);
  CDC screen;
  screen.Attach(::GetDC(nullptr));
  // Made compatible with the screen, since a new memory context holds a monochrome bitmap and
  // would give a monochrome surface.
  bitmap_.CreateCompatibleBitmap(&screen, width, height);
  ::ReleaseDC(nullptr, screen.Detach());
  previous_ = dc_.SelectObject(&bitmap_);
  RECT all{0, 0, width, height};
  dc_.FillSolidRect(&all, fill);
}

// A bitmap must not be deleted while it is selected, so the old one goes back before the members
// are destroyed.
MemorySurface::~MemorySurface() { dc_.SelectObject(previous_); }

namespace {
// The registry of these tests (and the rest of the user's configuration)
// lies in a folder of their own, removed when the program ends.
struct PrivateRegistry {
  suitepaths::TempFolder folder{"quotechart-config"};
  PrivateRegistry() {
    // The 1 overwrites a value already set, which would otherwise lead the tests into the user's
    // real configuration.
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    setenv("PLATFORM_REGISTRY_DIR", folder.path().c_str(), 1);
  }
} privateRegistry;
}  // namespace

SquareImages::SquareImages(int count) {
  CImageList& images = GetPublicData()->GetImageList();
  // An existing list is left alone and made_ stays false, so Remove will not delete a list it did
  // not make.
  if (images.m_hImageList || !images.Create(16, 16, ILC_COLOR32, 0, count)) return;
  made_ = true;
  for (int i = 0; i < count; ++i) {
    MemorySurface icon(16, 16, Of(i));
    CBitmap copy;
    // The surface's own bitmap stays selected in its context, so the pixels are copied to one that
    // can be released and handed to the list.
    copy.CreateCompatibleBitmap(&icon.dc(), 16, 16);
    CDC target;
    target.CreateCompatibleDC(&icon.dc());
    CBitmap* previous = target.SelectObject(&copy);
    target.BitBlt(0, 0, 16, 16, &icon.dc(), 0, 0, SRCCOPY);
    target.SelectObject(previous);
    images.Add(&copy, static_cast<CBitmap*>(nullptr));
  }
}

void SquareImages::Remove() {
  if (made_) GetPublicData()->GetImageList().DeleteImageList();
  // Makes a second call harmless, such as the destructor's after an explicit Remove.
  made_ = false;
}
