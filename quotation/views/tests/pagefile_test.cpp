// Page files: records built byte by byte here (apart from the writer) read
// into the tree and written back unchanged; old versions, wide strings,
// menu pages, count mismatches and cut files.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "quotation/foundation/tests/support.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/PageRecords.h"

namespace {

// Little-endian bytes of a page file.
class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    data.push_back(static_cast<char>(v));
    return *this;
  }
  // Low byte first, and U32 does the same with halves, so the order holds whatever the host:
  // 0x6100 goes out as 00 61.
  Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  // The length is cast to one byte, so this suits texts shorter than 255 bytes; the byte 0xFF is
  // the archive's escape to its longer forms, as the wide string test uses it.
  Bytes& Text(const std::string& text) {  // short archive string
    U8(static_cast<uint8_t>(text.size()));
    data += text;
    return *this;
  }
  Bytes& Raw(const std::string& raw) {
    data += raw;
    return *this;
  }
  // The request: kind, flags, code type, code, 32 name bytes, the values
  // 1 to 12 when `values`.
  Bytes& Request(int32_t kind, uint32_t flags, uint16_t type, const std::string& code, const std::string& name,
                 bool values = true) {
    // With its values a request takes 67 bytes plus the code's length, 71 for "AUTD": 4 + 4 + 2, a
    // length byte and the code, 32 for the name and 24 for the values.
    U32(static_cast<uint32_t>(kind)).U32(flags).U16(type).Text(code);
    std::string padded = name;
    // Pads a short name with zeros and cuts a longer one at 32 bytes, so the fields behind it keep
    // their offset.
    padded.resize(32, '\0');
    Raw(padded);
    if (values)
      for (int i = 1; i <= 12; ++i) U16(static_cast<uint16_t>(i));
    return *this;
  }
  // The zero after the class name says that no active pane follows. This is the form of a view at
  // the top of the file; the halves of a split use Cell, which is five bytes longer.
  Bytes& Leaf(const std::string& hosted, int32_t contentId, uint16_t unit = 0xFFFF) {
    return Text(hosted).U8(0).U32(static_cast<uint32_t>(contentId)).U16(unit);
  }
  // A cell of a split node (a unit): the leaf with the container's view
  // style and strip byte before the unit id.
  Bytes& Cell(const std::string& hosted, int32_t contentId, uint16_t unit = 0xFFFF, uint32_t style = 0x30) {
    return Text(hosted).U8(0).U32(static_cast<uint32_t>(contentId)).U32(style).U8(0).U16(unit);
  }
  std::string data;
};

// Count, then version: Head(1) is 01 00 02 00. The count has to equal the size of the vector
// passed to Read, or the file is refused.
std::string Head(int16_t count, uint16_t version = 2) { return Bytes().U16(count).U16(version).data; }

std::vector<char> ToVector(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

// The size of `views` is an input: it says how many views the page expects. The memory file works
// on the string's own buffer without taking it over, and the const_cast holds because the archive
// only loads.
bool Read(const std::string& bytes, std::vector<PageFileNode>& views) {
  CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<UINT>(bytes.size()));
  CArchive archive(&file, CArchive::load);
  return ReadPageViews(archive, views);
}

std::string Write(std::vector<PageFileNode>& views) {
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    WritePageViews(archive, views);
    // The archive buffers its output, so it has to be closed before the file's length is taken
    // below; otherwise the last bytes could be absent from it.
    archive.Close();
  }
  std::string out(static_cast<size_t>(file.GetLength()), '\0');
  // Writing left the position at the end, where a read would return nothing.
  file.SeekToBegin();
  file.Read(&out[0], static_cast<UINT>(out.size()));
  return out;
}

// A row split of two leaves, the second inside unit 3.
std::string RowSplitFile() {
  // Page kind 7, then state 1 for a split into rows; a leaf has state 0 here.
  Bytes b;
  b.Raw(Head(1)).U32(7).U32(1).Request(105, 6, 0x6100, "AUTD", "黄金延期");
  // The four layout words. A size word holds its first number in the low half and its second in
  // the high half: (300, 40) is 300 + 40 * 65536 = 2621740.
  b.U32(LayoutRatioWord(0.25f)).U32(LayoutSizeWord(300, 40)).U32(LayoutSizeWord(800, 0)).U32(LayoutSizeWord(500, 40));
  // A split's own unit id comes before its halves, while a leaf's is the last thing in its record.
  b.U16(0xFFFF);
  // A nonzero tag announces a half, whose whole record follows at once; a tag of 0 means that half
  // is absent and nothing follows it.
  b.U8(1).U32(1).U32(0).Request(96, 48, 0x6100, "AUTD", "").Cell("CViewQuote", 40533);
  b.U8(2).U32(1).U32(0).Request(130, 0, 0x6100, "000001", "").Cell("CViewReport", 40531, 3);
  return b.data;
}

}  // namespace

TEST(PageFile, LeafAndSplitFilesRoundTripByteForByte) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"leaf", Head(1) + Bytes().U32(5).U32(0).Request(96, 48, 0x6100, "AUTD", "黄金").Leaf("CViewQuote", 40533).data},
      {"empty class name", Head(1) + Bytes().U32(5).U32(0).Request(0, 0, 0, "", "").Leaf("", 40535, 9).data},
      {"row split", RowSplitFile()},
      {"column split, second tag 0", Head(1) + Bytes()
                                                   .U32(2)
                                                   .U32(2)
                                                   .Request(96, 48, 0x6100, "AGTD", "")
                                                   .U32(LayoutSizeWord(200, 30))
                                                   .U32(LayoutRatioWord(0.5f))
                                                   .U32(LayoutSizeWord(400, 30))
                                                   .U32(LayoutSizeWord(600, 0))
                                                   .U16(4)
                                                   .U8(1)
                                                   .U32(0)
                                                   .U32(0)
                                                   .Request(80, 96, 0x1100, "000001", "")
                                                   .Cell("CViewDetail", 40584, 4)
                                                   .U8(0)
                                                   .data},
      {"two views", Head(2) + Bytes().U32(1).U32(0).Request(1, 2, 0x6100, "A", "").Leaf("CViewQuote", 1).data +
                        Bytes().U32(1).U32(0).Request(3, 4, 0x6100, "B", "").Leaf("CViewQuote", 2).data},
  };
  for (const Case& c : cases) {
    // Takes the low byte of the count alone, which is enough for the one or two views of these
    // cases. The vector needs its size before the read.
    int16_t count = static_cast<int16_t>(static_cast<uint8_t>(c.bytes[0]));
    std::vector<PageFileNode> views(static_cast<size_t>(count));
    ASSERT_TRUE(Read(c.bytes, views)) << c.name;
    // the multi-period settings of a request are not kept in the file
    for (PageFileNode& view : views) {
      // Changed between reading and writing: if either setting reached the file, the comparison
      // below would fail.
      view.request.multiPeriodType = 2;
      view.request.multiPeriodCount = 30;
    }
    EXPECT_EQ(ToVector(c.bytes), ToVector(Write(views))) << c.name;
  }
}

TEST(PageFile, TheTreeHoldsWhatTheFileSays) {
  std::vector<PageFileNode> views(1);
  ASSERT_TRUE(Read(RowSplitFile(), views));
  const PageFileNode& root = views[0];
  EXPECT_EQ(7, root.pageKind);
  EXPECT_TRUE(root.IsSplit());
  EXPECT_EQ(105, root.request.kind);
  EXPECT_EQ(CString("黄金延期"), root.request.GetName());
  // The builder numbers the values 1 to 12, so a 12 in the last place shows that none was skipped
  // or shifted.
  EXPECT_EQ(12, root.request.values[11]);
  EXPECT_FLOAT_EQ(0.25f, LayoutRatio(root.layout[0]));
  EXPECT_EQ(300u, root.layout[1] & 0xFFFF);
  EXPECT_EQ(40u, root.layout[1] >> 16);
  ASSERT_TRUE(root.children[0] && root.children[1]);
  // The record of a half carries no name for its container, just the tag 1, so the reader supplies
  // this class itself.
  EXPECT_EQ(CString("CQVSplitViewBase"), root.children[0]->nodeClass);
  EXPECT_EQ(CString("CViewQuote"), root.children[0]->hostedClass);
  EXPECT_EQ(40533, root.children[0]->contentId);
  EXPECT_EQ(0xFFFF, root.children[0]->unitId);
  EXPECT_EQ(3, root.children[1]->unitId);
  EXPECT_EQ(CString("000001"), FixedText(root.children[1]->request.code.code, 6));
}

TEST(PageFile, VersionZeroHasNoValuesAndIsWrittenAsVersionTwo) {
  std::string old =
      Head(1, 0) + Bytes().U32(5).U32(0).Request(96, 48, 0x6100, "AUTD", "", false).Leaf("CViewQuote", 40533).data;
  std::vector<PageFileNode> views(1);
  ASSERT_TRUE(Read(old, views));
  // The version is state outside the nodes: reading sets it to the file's, and writing sets it to
  // 2, as checked below.
  EXPECT_EQ(0, GetPageFileVersion());
  EXPECT_EQ(40533, views[0].contentId);
  for (int16_t value : views[0].request.values) EXPECT_EQ(0, value);
  std::string written = Write(views);
  EXPECT_EQ(2, GetPageFileVersion());
  // The twelve values of two bytes each that version 0 lacks.
  EXPECT_EQ(old.size() + 24, written.size());
  // Byte 2 is the low byte of the version, behind the two bytes of the count.
  EXPECT_EQ(2, written[2]);
}

TEST(PageFile, WideStringsReadAsGbk) {
  Bytes wide;
  // 0xFF leaves the short form, 0xFFFE marks a wide string, and the length that follows counts
  // characters: 10 here, though the text takes 20 bytes.
  wide.U8(0xFF).U16(0xFFFE).U8(10);
  for (char ch : std::string("CViewQuote")) wide.U16(static_cast<uint16_t>(ch));
  std::string file = Head(1) + Bytes().U32(5).U32(0).Request(96, 48, 0x6100, "AUTD", "").data + wide.data +
                     Bytes().U8(0).U32(40533).U16(0xFFFF).data;
  std::vector<PageFileNode> views(1);
  ASSERT_TRUE(Read(file, views));
  EXPECT_EQ(CString("CViewQuote"), views[0].hostedClass);
  EXPECT_EQ(40533, views[0].contentId);
}

TEST(PageFile, AMenuPageIsTheBasePartOnlyAndTheCodeTypeKeepsItsHighByte) {
  std::vector<PageFileNode> views(1);
  views[0].nodeClass = pagefile::MenuPageClass;
  // The low byte is dropped on writing: 0x6123 is expected as 0x6100 below.
  views[0].request.code.type = 0x6123;
  views[0].hostedClass = "ignored";
  std::string written = Write(views);
  // The record ends with the request: no class name, pane byte, content id or unit id. The values
  // are zeros here, so they are added raw instead of the builder's 1 to 12.
  EXPECT_EQ(
      ToVector(Head(1) + Bytes().U32(0).U32(0).Request(0, 0, 0x6100, "", "", false).Raw(std::string(24, '\0')).data),
      ToVector(written));
  std::vector<PageFileNode> back(1);
  // Nothing in the file marks a menu page, so the class must be set before reading; otherwise the
  // reader would look for the leaf's fields behind the request.
  back[0].nodeClass = pagefile::MenuPageClass;
  // The assignment inside the call gives `views` two fresh nodes, which the file's count of 1 does
  // not match.
  EXPECT_FALSE(Read(written, views = std::vector<PageFileNode>(2)));
  EXPECT_TRUE(Read(written, back));
  EXPECT_TRUE(back[0].hostedClass.IsEmpty());
}

TEST(PageFile, AnActivePaneIsStoredBehindItsByte) {
  std::vector<PageFileNode> views(1);
  views[0].hostedClass = "CViewQuote";
  // The rectangle's right and bottom edges serve below to show that the pane's own data came back,
  // not merely a pane.
  views[0].activePane = std::make_unique<CCutBase>(RECT{1, 2, 300, 400});
  std::string written = Write(views);
  std::vector<PageFileNode> back(1);
  ASSERT_TRUE(Read(written, back));
  ASSERT_NE(nullptr, back[0].activePane);
  RECT rect;
  back[0].activePane->GetObjectRect(rect);
  EXPECT_EQ(300, rect.right);
  EXPECT_EQ(400, rect.bottom);
  EXPECT_EQ(ToVector(written), ToVector(Write(back)));
}

TEST(PageFile, ACountMismatchOrACutFileLeavesThePageAsItWas) {
  const std::string file = RowSplitFile();
  auto marked = [] {
    std::vector<PageFileNode> views(1);
    views[0].contentId = 4242;
    views[0].hostedClass = "旧";
    return views;
  };
  // Two nodes against a file of one view: the read fails on the count and leaves the first node's
  // mark in place.
  std::vector<PageFileNode> two(2);
  two[0].contentId = 4242;
  EXPECT_FALSE(Read(file, two));
  EXPECT_EQ(4242, two[0].contentId);
  // Cuts the file at every length short of the whole, so each field is interrupted once. No bytes
  // at all also fail here, whereas LoadPageFile accepts an empty file on disk.
  for (size_t length = 0; length < file.size(); ++length) {
    // Fresh nodes for each length, so that a change made by one failed read can't carry over into
    // the next check.
    std::vector<PageFileNode> views = marked();
    EXPECT_FALSE(Read(file.substr(0, length), views)) << length;
    EXPECT_EQ(4242, views[0].contentId) << length;
    EXPECT_EQ(CString("旧"), views[0].hostedClass) << length;
    EXPECT_FALSE(views[0].IsSplit()) << length;
  }
}

TEST(PageFile, FilesOnDiskAnEmptyFileReadsAsNothing) {
  TempProgramFolder folder;
  std::string path = folder.Native("page.qte");
  std::vector<PageFileNode> views(1);
  ASSERT_TRUE(Read(RowSplitFile(), views));
  ASSERT_TRUE(SavePageFile(path.c_str(), views));
  EXPECT_EQ(RowSplitFile(), ReadFileBytes(path));
  std::vector<PageFileNode> back(1);
  EXPECT_TRUE(LoadPageFile(path.c_str(), back));
  EXPECT_TRUE(back[0].IsSplit());

  WriteFileBytes(path, "");
  std::vector<PageFileNode> untouched(1);
  untouched[0].contentId = 7;
  // An empty file counts as success but leaves the nodes alone, so a true result does not mean
  // that anything was read. A missing file, below, gives false.
  EXPECT_TRUE(LoadPageFile(path.c_str(), untouched));
  EXPECT_EQ(7, untouched[0].contentId);
  EXPECT_FALSE(LoadPageFile(folder.Native("missing.qte").c_str(), untouched));
}

TEST(PageFile, QuotedPathsAndTheUpdateSwitch) {
  struct Case {
    const char* given;
    const char* path;
  } cases[] = {
      {"\"C:\\a b\\页.qte\"", "C:\\a b\\页.qte"},
      {"C:\\x.qte", "C:\\x.qte"},
      {"\"C:\\x.qte\" -extra", "C:\\x.qte"},
      {"\"", ""},
  };
  // A path that opens with a quote ends at the next one and what follows is dropped; a lone quote
  // leaves an empty path.
  for (const Case& c : cases) EXPECT_EQ(CString(c.path), CleanPagePath(c.given)) << c.given;
  // Longer paths are cut to 260 characters.
  EXPECT_EQ(260, CleanPagePath(CString('a', 400)).GetLength());

  // Loading switches page updates off for its time and back as they were.
  TempProgramFolder folder;
  std::string path = folder.Native("p.qte");
  std::vector<PageFileNode> views(1);
  // The stored pane is what makes the load call the pane maker, and so lets the test look at the
  // switch in the middle of reading.
  views[0].activePane = std::make_unique<CCutBase>();
  WriteFileBytes(path, Write(views));
  SetPageUpdateEnabled(true);
  bool offWhileReading = false;
  SetPaneMaker([&](const PageFileNode&) {
    offWhileReading = !IsPageUpdateEnabled();
    return std::make_unique<CCutBase>();
  });
  EXPECT_TRUE(LoadPageFile(path.c_str(), views));
  // The maker is held outside this test and refers to its locals, so it must be removed before
  // they go out of scope.
  SetPaneMaker(nullptr);
  EXPECT_TRUE(offWhileReading);
  EXPECT_TRUE(IsPageUpdateEnabled());
  // The second load starts with updates off and must leave them off: the earlier setting is
  // restored, not simply switched on.
  SetPageUpdateEnabled(false);
  EXPECT_TRUE(LoadPageFile(path.c_str(), views));
  EXPECT_FALSE(IsPageUpdateEnabled());
  SetPageUpdateEnabled(true);
}

TEST(PageFile, SavingByRecordFollowsTheModeAndTheProtectedFlag) {
  TempProgramFolder folder;
  struct Case {
    int mode;
    bool protectedPage, saveSucceeds;
    bool result, saved, closed;
  } cases[] = {
      {1, false, true, true, true, false}, {1, false, false, false, true, false}, {1, true, true, false, false, false},
      {2, true, true, true, true, false},  {2, false, false, false, true, false}, {4, false, false, true, true, true},
      {4, true, true, true, false, true},  {3, false, true, false, false, false},
  };
  // Modes 1 and 2 return what the save returned, but 1 refuses a protected page while 2 saves it.
  // Mode 4 skips the save for a protected page, and closes and returns true even when the save
  // failed. Mode 3 does nothing and returns false.
  for (const Case& c : cases) {
    PageInfo record;
    record.name = "我的页面";
    record.protectedPage = c.protectedPage;
    // Stays empty unless the save callback runs, which is how a skipped save is told from a failed
    // one.
    CString savedTo;
    bool closed = false;
    bool result = SaveToPageFile(
        &record, c.mode,
        [&](const CString& path) {
          savedTo = path;
          return c.saveSucceeds;
        },
        [&] { closed = true; });
    EXPECT_EQ(c.result, result) << c.mode << c.protectedPage << c.saveSucceeds;
    EXPECT_EQ(c.saved, !savedTo.IsEmpty()) << c.mode << c.protectedPage;
    EXPECT_EQ(c.closed, closed) << c.mode;
    if (c.saved) {
      EXPECT_EQ(record.GetPageFilePath(".qte"), savedTo);
    }
  }
  EXPECT_FALSE(SaveToPageFile(
      nullptr, 2, [](const CString&) { return true; }, nullptr));
}

TEST(PageFile, ASplitWithoutHalvesWritesEmptyTagsAndReadsBack) {
  std::vector<PageFileNode> views(1);
  views[0].pageState = pagefile::ColumnsState;
  views[0].layout[0] = LayoutSizeWord(820, 0);
  const std::string bytes = Write(views);
  const std::string tail = bytes.substr(bytes.size() - 4);
  // The explicit length of 4 is needed because the text contains zeros, at which a plain literal
  // would end.
  EXPECT_EQ(std::string("\xFF\xFF\x00\x00", 4), tail) << "the unit id, then tags 0 and 0";
  std::vector<PageFileNode> again(1);
  ASSERT_TRUE(Read(bytes, again));
  EXPECT_TRUE(again[0].IsSplit());
  EXPECT_FALSE(again[0].children[0] || again[0].children[1]);
  EXPECT_EQ(ToVector(bytes), ToVector(Write(again)));
}

TEST(PageFile, FilesBeyondTheLimitsAreRefused) {
  // Splits nested one level deeper than allowed, and a class name one
  // character too long.
  auto nested = [](int depth) {
    Bytes b;
    b.Raw(Head(1));
    // Each level opens a split whose first half is the next level, so the records nest without
    // closing. For depth 2 the file is split, split, cell, then two zero tags.
    for (int level = 0; level < depth; ++level) {
      b.U32(0).U32(1).Request(0, 0, 0, "", "");
      b.U32(0).U32(0).U32(0).U32(0).U16(0xFFFF).U8(1);
    }
    // The innermost node is always the half of a split here, hence a Cell; a depth of 0 would need
    // a Leaf.
    b.U32(0).U32(0).Request(0, 0, 0, "", "").Cell("", 0);
    b.data += std::string(static_cast<size_t>(depth), '\0');  // the second tags
    return b.data;
  };
  std::vector<PageFileNode> views(1);
  EXPECT_TRUE(Read(nested(pagefile::MaxDepth), views));
  // Marks the tree left by the successful read, so the refused one can be seen to change nothing.
  views[0].pageKind = 77;
  EXPECT_FALSE(Read(nested(pagefile::MaxDepth + 1), views));
  EXPECT_EQ(77, views[0].pageKind) << "a refused file changes nothing";
  for (int length : {pagefile::MaxClassName, pagefile::MaxClassName + 1}) {
    const std::string file =
        Head(1) + Bytes().U32(5).U32(0).Request(0, 0, 0, "", "").Leaf(std::string(length, 'C'), 0).data;
    EXPECT_EQ(length == pagefile::MaxClassName, Read(file, views)) << length;
  }
}

TEST(PageFile, WhatFollowsANamesTerminatorIsWrittenAsZeros) {
  std::vector<PageFileNode> views(1);
  memset(views[0].request.name, 'x', sizeof views[0].request.name);
  // The name becomes "AU", a zero and then 29 leftover x bytes, of which none may reach the file.
  memcpy(views[0].request.name, "AU\0", 3);
  const std::string bytes = Write(views);
  Bytes record;
  record.U32(0).U32(0).Request(0, 0, 0, "", "AU", false);
  // A new node's values are zero, so they are written by hand instead of the builder's 1 to 12.
  for (int i = 0; i < 12; ++i) record.U16(0);
  const std::string expected = Head(1) + record.Leaf("", 0).data;
  EXPECT_EQ(ToVector(expected), ToVector(bytes));
}
