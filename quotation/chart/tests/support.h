#pragma once
// Helpers of the chart tests: a program folder of their own, small files,
// a market with kinds in the market table, memory drawing surfaces, and a
// chart image list of known squares.
#include <afxwin.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "quotation/foundation/stocks/BourseInfo.h"

// A fresh program folder for the life of the object; the market table is
// emptied afterwards.
class ChartTestFolder {
 public:
  ChartTestFolder();
  ~ChartTestFolder();
  ChartTestFolder(const ChartTestFolder&) = delete;
  ChartTestFolder& operator=(const ChartTestFolder&) = delete;

  std::string Native(const std::string& relative) const;
  CString Windows(const std::string& relative) const;

 private:
  std::string native_;
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

CodeInfo MakeCode(uint16_t type, const char* code);

// One kind of a test market: its code type and the codes of its stocks.
struct TestKind {
  uint16_t type;
  std::vector<std::string> codes;
};
// Enters a market of the bourse with the kinds in order (stocks follow in
// kind order); answers the market record.
CQVBourseInfo* AddTestMarket(uint16_t bourse, const std::vector<TestKind>& kinds);

// A memory drawing surface of a size, white-filled unless told otherwise.
class MemorySurface {
 public:
  MemorySurface(int width, int height, COLORREF fill = 0xFFFFFF);
  ~MemorySurface();
  CDC& dc() { return dc_; }
  COLORREF Pixel(int x, int y) { return dc_.GetPixel(x, y); }

 private:
  CDC dc_;
  CBitmap bitmap_;
  CBitmap* previous_ = nullptr;
};

// The chart image list for a test: `count` images, image i a 16x16 square
// of colour Of(i); taken away again when the object goes, or by Remove().
// Not made when the program's own list is loaded (its images are not known
// here).
class SquareImages {
 public:
  explicit SquareImages(int count = 100);
  ~SquareImages() { Remove(); }
  SquareImages(const SquareImages&) = delete;
  SquareImages& operator=(const SquareImages&) = delete;
  bool Made() const { return made_; }
  void Remove();
  static COLORREF Of(int image) { return RGB(image + 1, 100, 200); }

 private:
  bool made_ = false;
};
