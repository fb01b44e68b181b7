// The chart object base: ids, states, visibility, children, the archive
// form, the answer searches and the requester keys.
#include <gtest/gtest.h>
#include <string.h>

#include <afxwin.h>
#include "platform/user_test.h"
#include "quotation/chart/ChartBase.h"
#include "quotation/chart/ChartView.h"
#include "quotation/chart/RequestBatch.h"
#include "quotation/chart/tests/support.h"

namespace {

// Exercises the chart object base through small subclasses: a view that counts redraw requests, an
// object that reports itself as a drawing object and one that owns a stock. The answer tests build
// raw byte buffers, a 20-byte head with the count at offset 16 and packed entries behind it, and
// check the offsets, counts and pointers the searches give back. Ids come from one counter shared
// by the objects of the process, so the tests compare them with the counter's value at that moment
// and not with fixed numbers.
class CountingView : public CQVView {
 public:
  void RedrawObject(CQVBase* object) override {
    ++redraws;
    // The rectangle has to be read during the call, because RedrawRect puts the earlier one back
    // before it returns.
    object->GetRedrawRect(lastRect);
  }
  int redraws = 0;
  RECT lastRect{};
};

// A drawing object: its Show asks the view to redraw.
class DrawingObject : public CQVBase {
 protected:
  bool IsDrawingObject() const override { return true; }
};

TEST(ChartObjects, IdsComeFromTheCounterAndFixedIdsLieAboveIt) {
  CQVBase first;
  CQVBase second;
  // Holds only while no other object is constructed between the two.
  EXPECT_EQ(second.GetObjectID(), first.GetObjectID() + 1);
  EXPECT_EQ(CQVBase::GetIdCounter(), second.GetObjectID());
  uint32_t counter = CQVBase::GetIdCounter();
  // An id equal to the counter is refused and leaves the type as it was. One 0x10000 above it is
  // taken together with the type, and the counter does not follow it.
  EXPECT_EQ(first.SetObjectID(counter, ObjectType::Vertical), 0);
  EXPECT_EQ(first.GetObjectType(), ObjectType::Free);
  EXPECT_EQ(first.SetObjectID(0x10000 + counter, ObjectType::Vertical), 1);
  EXPECT_EQ(first.GetObjectID(), 0x10000 + counter);
  EXPECT_EQ(first.GetObjectType(), ObjectType::Vertical);
  EXPECT_EQ(CQVBase::GetIdCounter(), counter);
}

TEST(ChartObjects, StateIsSignExtendedAndNeverCleared) {
  CQVBase object;
  // Taken as a signed byte, 0x88 is negative and widens to 0xFF88, which is why a mask of 0xFF00
  // finds bits below. TestState gives the masked bits and not a plain 1, so mask 8 gives 8.
  object.SetState(0x88);
  EXPECT_EQ(object.TestState(8), 8);
  EXPECT_NE(object.TestState(static_cast<int16_t>(0x80)), 0);
  EXPECT_NE(object.TestState(static_cast<int16_t>(0xFF00)), 0);  // the high bits of the sign
  object.SetState(1);
  EXPECT_EQ(object.TestState(1), 1);
  EXPECT_EQ(object.IsActive(), 1);
  // Visibility depends on both the visible byte and the style: the pane's hiding bit makes the
  // object invisible and inactive while its own byte stays 1. The object's own choice thus
  // survives being hidden by the pane.
  object.AddStyle(ObjectStyle::HiddenByPane);
  EXPECT_EQ(object.IsVisible(), 0);
  EXPECT_EQ(object.IsActive(), 0);
  EXPECT_EQ(object.GetVisibleByte(), 1);
  // The argument is the inverse of the bit: 0 sets NoRedraw and 1 removes it.
  object.SetRedraw(0);
  EXPECT_TRUE(object.IsStyle(ObjectStyle::NoRedraw));
  object.SetRedraw(1);
  EXPECT_FALSE(object.IsStyle(ObjectStyle::NoRedraw));
}

TEST(ChartObjects, ShowRedrawsDrawingObjectsOnlyOnAChange) {
  CountingView view;
  CQVBase plain;
  plain.SetView(&view);
  // The byte changes, but a plain object sends no redraw although it has a view.
  plain.Show(0, nullptr);
  EXPECT_EQ(plain.GetVisibleByte(), 0);
  EXPECT_EQ(view.redraws, 0);
  DrawingObject drawing;
  drawing.SetView(&view);
  drawing.Show(1, nullptr);  // already shown
  EXPECT_EQ(view.redraws, 0);
  drawing.Show(0, nullptr);
  EXPECT_EQ(view.redraws, 1);
  // The arguments are left, top, right and bottom: the view sees right as 3, where a width of 3
  // from left 1 would give 4. The rectangle is lent to the object for this one redraw.
  drawing.RedrawRect(1, 2, 3, 4);
  EXPECT_EQ(view.redraws, 2);
  EXPECT_EQ(view.lastRect.right, 3);
  RECT after{};
  drawing.GetRedrawRect(after);
  EXPECT_EQ(after.right, 0);  // the previous redraw rectangle is back
}

TEST(ChartObjects, ChildrenByIdAndIndex) {
  CQVBase parent, a, b;
  // Adding null must not upset the lookups that follow.
  parent.AddChild(nullptr);
  parent.AddChild(&a);
  parent.AddChild(&b);
  EXPECT_EQ(parent.FindChild(b.GetObjectID()), &b);
  EXPECT_EQ(parent.FindChild(0x7FFFFFF0), nullptr);
  EXPECT_EQ(parent.GetChildAt(1), &a);
  // Indexes outside the list give null instead of reading past it, below zero as well as beyond
  // the end.
  EXPECT_EQ(parent.GetChildAt(-1), nullptr);
  EXPECT_EQ(parent.GetChildAt(3), nullptr);
}

TEST(ChartObjects, ArchiveFormIs49BytesAndLoadingKeepsTheCounter) {
  // The -1 here and the -8 below show that signed values survive the trip.
  RECT rect{-1, 2, 300, 400};
  CQVBase original(rect);
  original.SetUserData(7, -8);
  original.AddStyle(0x104);
  original.Show(0, nullptr);
  CMemFile memory;
  {
    // The archive buffers what it writes and flushes when it is destroyed. The inner scope ends
    // that before the length is measured; inside it the file could still look too short.
    CArchive archive(&memory, CArchive::store);
    original.Serialize(archive);
  }
  ASSERT_EQ(memory.GetLength(), static_cast<ULONGLONG>(ChartObjectArchiveSize));
  std::vector<uint8_t> bytes(ChartObjectArchiveSize);
  memory.SeekToBegin();
  memory.Read(bytes.data(), ChartObjectArchiveSize);
  uint32_t id;
  int32_t left;
  // The layout is checked by offset: the id at 0, the rectangle's left at 4 and the visible byte
  // last, at 48.
  memcpy(&id, bytes.data(), 4);
  memcpy(&left, bytes.data() + 4, 4);
  EXPECT_EQ(id, original.GetObjectID());
  EXPECT_EQ(left, -1);
  EXPECT_EQ(bytes[48], 0);

  uint32_t counter = CQVBase::GetIdCounter();
  CQVBase loaded;
  // Constructing the object has just moved the counter, so it is read again. The value to compare
  // with is the one right before loading.
  counter = CQVBase::GetIdCounter();
  memory.SeekToBegin();
  {
    CArchive archive(&memory, CArchive::load);
    loaded.Serialize(archive);
  }
  // Loading takes over the stored id, so two live objects share one id here.
  EXPECT_EQ(loaded.GetObjectID(), original.GetObjectID());
  EXPECT_EQ(CQVBase::GetIdCounter(), counter);
  RECT back{};
  loaded.GetObjectRect(back);
  EXPECT_EQ(back.bottom, 400);
  int32_t first, second;
  loaded.GetUserData(first, second);
  EXPECT_EQ(second, -8);
  EXPECT_EQ(loaded.GetStyle(), 0x104u);
  EXPECT_EQ(loaded.GetVisibleByte(), 0);

  CMemFile shortFile;
  // 30 of the 49 bytes: loading starts normally and runs out in the middle of the object.
  shortFile.Write(bytes.data(), 30);
  shortFile.SeekToBegin();
  CArchive shortArchive(&shortFile, CArchive::load);
  CQVBase truncated;
  bool raised = false;
  try {
    truncated.Serialize(shortArchive);
  } catch (CArchiveException* error) {
    raised = error->m_cause == CArchiveException::endOfFile;
    // MFC throws exceptions by pointer, and the catcher must free them with Delete.
    error->Delete();
  }
  EXPECT_TRUE(raised);
}

// An answer: head, count, then entries built by the test.
struct Answer {
  // The 20 zero bytes are the head. Entries are appended from offset 20 on, and the count stays 0
  // until SetCount writes it.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(20, 0);
  void SetCount(int32_t count) { memcpy(bytes.data() + 16, &count, 4); }
  void Add(const void* data, size_t size) {
    const uint8_t* from = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
  }
  // The code goes to offset 0 and the record count to countOffset, so the code has to end before
  // that offset. The rest is filled with 0x5A, which no search should take for a code. With a
  // 12-byte head and 3 records of 24 bytes the entry is 84 bytes long.
  void AddEntry(const CodeInfo& code, int headSize, int countOffset, int32_t records, int recordSize) {
    std::vector<uint8_t> entry(headSize + records * recordSize, 0x5A);
    memcpy(entry.data(), &code, sizeof code);
    memcpy(entry.data() + countOffset, &records, 4);
    Add(entry.data(), entry.size());
  }
  int Length() const { return static_cast<int>(bytes.size()); }
};

class StockObject : public CQVBase {
 public:
  StockUserInfo* GetStock() override { return &stock; }
  StockUserInfo stock;
};

TEST(ChartObjects, AnswerSearchesFindEntriesAndRejectTruncatedAnswers) {
  StockObject object;
  object.stock.codeInfo = MakeCode(0x1101, "600000");
  CodeInfo other = MakeCode(0x1101, "600001");
  // Equal to the object's own code, so this is the entry a search without a stock has to find. It
  // goes in second, which forces the search to step over the first entry.
  CodeInfo mixedCase = MakeCode(0x1101, "600000");
  struct Shape {
    const char* name;
    int headSize, countOffset, recordSize;
    bool twenty;
  } shapes[] = {{"12-byte entries", 12, 8, 24, false}, {"20-byte entries", 20, 16, 8, true}};
  for (const Shape& shape : shapes) {
    Answer answer;
    answer.SetCount(2);
    answer.AddEntry(other, shape.headSize, shape.countOffset, 3, shape.recordSize);
    answer.AddEntry(mixedCase, shape.headSize, shape.countOffset, 1, shape.recordSize);
    // Captures the answer by reference, so the later change of its count is seen. A null stock
    // means the object's own.
    auto find = [&](int length, StockUserInfo* stock) {
      return shape.twenty ? object.FindEntry20(answer.bytes.data(), length, stock)
                          : object.FindEntry12(answer.bytes.data(), length, stock);
    };
    // The result counts from the first entry, not from the start of the answer: 12 + 3 * 24 = 84
    // for one shape and 20 + 3 * 8 = 44 for the other.
    EXPECT_EQ(find(answer.Length(), nullptr), shape.headSize + 3 * shape.recordSize) << shape.name;
    // The code of the last entry is still whole, but its records lack one byte, and that is enough
    // to reject it.
    EXPECT_EQ(find(answer.Length() - 1, nullptr), -1) << shape.name << ": a cut last entry";
    // 30 bytes leave 10 behind the head, less than either entry head.
    EXPECT_EQ(find(30, nullptr), -1) << shape.name << ": a cut first entry";
    StockUserInfo first;
    first.codeInfo = other;
    EXPECT_EQ(find(answer.Length(), &first), 0) << shape.name;
    // A count larger than the entries present.
    answer.SetCount(5);
    StockUserInfo absent;
    absent.codeInfo = MakeCode(0x1101, "999999");
    // The count promises five entries and two exist, so the walk has to be bounded by the length
    // too.
    EXPECT_EQ(find(answer.Length(), &absent), -1) << shape.name;
  }
  CQVBase noStock;
  Answer empty;
  EXPECT_EQ(noStock.FindEntry12(empty.bytes.data(), empty.Length(), nullptr), -1);
}

TEST(ChartObjects, RealTimeEntriesStopAtInvalidCodesAndTheAnswerEnd) {
  StockObject object;
  object.stock.codeInfo = MakeCode(0x6101, "AUTD");
  CodeInfo gold = object.stock.codeInfo;
  CodeInfo silver = MakeCode(0x6101, "AGTD");
  // Both codes have the type 0x6101, so one size serves silver and gold entries alike.
  int size = GetRealTimeDataSize(&gold, 32);
  ASSERT_GT(size, 32);
  Answer answer;
  // One more than the three entries added, so the end of the answer must stop the walk.
  answer.SetCount(4);
  std::vector<uint8_t> entry(size, 0);
  for (const CodeInfo& code : {silver, gold, gold}) {
    memcpy(entry.data(), &code, sizeof code);
    answer.Add(entry.data(), entry.size());
  }
  const void* found = nullptr;
  // Without a list the result is the index of the first match, and found points at that entry
  // inside the answer's own bytes.
  EXPECT_EQ(object.FindRealTimeEntry(answer.bytes.data(), answer.Length(), &found, nullptr, nullptr), 1);
  EXPECT_EQ(found, answer.bytes.data() + 20 + size);
  std::vector<const void*> all;
  // With a list the result is the number of matches, here both gold entries. One byte less cuts
  // off the last and leaves 1.
  EXPECT_EQ(object.FindRealTimeEntry(answer.bytes.data(), answer.Length(), nullptr, nullptr, &all), 2);
  all.clear();
  EXPECT_EQ(object.FindRealTimeEntry(answer.bytes.data(), answer.Length() - 1, nullptr, nullptr, &all), 1);
  // Offset 2 lies in the code text of the second entry. The valid gold entry behind it is no
  // longer reached, hence -1.
  answer.bytes[20 + size + 2] = '*';  // an invalid code ends the walk
  EXPECT_EQ(object.FindRealTimeEntry(answer.bytes.data(), answer.Length(), &found, nullptr, nullptr), -1);
}

// A Hong Kong entry (its 108-byte record) is stepped over and found like
// any other; a Hong Kong code with a bad character still ends the walk.
TEST(ChartObjects, RealTimeEntriesOfHongKongAreWalkedAndFound) {
  StockObject object;
  const CodeInfo hk = MakeCode(0x2101, "00168"), gold = MakeCode(0x6101, "AUTD");
  Answer answer;
  answer.SetCount(3);
  auto add = [&answer](const CodeInfo& code) {
    // The size is asked for each code, because the two markets have records of different lengths.
    std::vector<uint8_t> entry(GetRealTimeDataSize(&code, 32), 0);
    memcpy(entry.data(), &code, sizeof code);
    answer.Add(entry.data(), entry.size());
  };
  add(hk);
  add(gold);
  add(hk);
  const int hkSize = GetRealTimeDataSize(&hk, 32);
  // 32 bytes of entry head and the 108-byte record make 140, so the gold entry starts at 20 + 140
  // = 160.
  ASSERT_EQ(32 + 108, hkSize);
  const void* found = nullptr;
  object.stock.codeInfo = gold;
  EXPECT_EQ(object.FindRealTimeEntry(answer.bytes.data(), answer.Length(), &found, nullptr, nullptr), 1);
  EXPECT_EQ(found, answer.bytes.data() + 20 + hkSize);
  object.stock.codeInfo = hk;
  std::vector<const void*> all;
  // Entries 0 and 2 match. Reaching the second one means both sizes before it were stepped
  // correctly.
  EXPECT_EQ(object.FindRealTimeEntry(answer.bytes.data(), answer.Length(), nullptr, nullptr, &all), 2);
  // Turns the code 00168 of the first entry into 0-168.
  answer.bytes[20 + 3] = '-';
  object.stock.codeInfo = gold;
  EXPECT_EQ(object.FindRealTimeEntry(answer.bytes.data(), answer.Length(), &found, nullptr, nullptr), -1);
}

TEST(ChartObjects, AnswerTypesAndCurrentSerials) {
  uint8_t head[20] = {};
  struct Case {
    uint16_t answerType, asked;
    int expected;
  } cases[] = {{0x0A01, 0, 1}, {0x0A02, 0, 0}, {0x0301, 0x0301, 1}, {0x0301, 0x0302, 0}};
  // Asked type 0 accepts 0x0A01 but not 0x0A02; a type other than 0 has to be equal.
  for (const Case& c : cases) {
    memcpy(head, &c.answerType, 2);
    EXPECT_EQ(IsAnswerType(head, c.asked), c.expected) << std::hex << c.answerType << " " << c.asked;
  }
  EXPECT_EQ(IsAnswerType(nullptr, 0), 0);
  uint16_t trend = 0x0301;
  memcpy(head, &trend, 2);
  // The head has one byte for the serial, so its low byte is compared.
  head[2] = static_cast<uint8_t>(AdvanceRequestSerial(1));
  EXPECT_EQ(IsCurrentAnswer(head), 1);
  head[2] = static_cast<uint8_t>(head[2] + 1);
  EXPECT_EQ(IsCurrentAnswer(head), 0);
  uint16_t push = 0x0A06;
  memcpy(head, &push, 2);
  // The serial in the head is still the wrong one from above; a push answer counts as current
  // regardless of it.
  EXPECT_EQ(IsCurrentAnswer(head), 1);
  EXPECT_EQ(IsTrendPushAnswer(head), 1);
  // Letter case is ignored in the code text, but the type has to agree.
  CodeInfo a = MakeCode(0x6101, "AuTd"), b = MakeCode(0x6101, "AUTD"), c = MakeCode(0x6102, "AUTD");
  EXPECT_EQ(IsSameCode(&a, &b), 1);
  EXPECT_EQ(IsSameCode(&b, &c), 0);
  EXPECT_EQ(IsSameCode(&a, nullptr), 0);
}

TEST(ChartObjects, AnswersReachOnlyTheObjectThatAsked) {
  uint8_t head[20] = {};
  uint32_t oldKey = 0;
  {
    CQVBase asker;
    oldKey = asker.GetRequestKey();
    ASSERT_NE(oldKey, 0u);
    // The requester's key sits at offset 4 of the head, where the answer brings it back.
    memcpy(head + 4, &oldKey, 4);
    EXPECT_EQ(asker.IsOwnerOf(head), 1);
    CQVBase other;
    EXPECT_EQ(other.IsOwnerOf(head), 0);
  }
  // Objects made after the asker is gone, one of them maybe at its address,
  // never take its answer.
  std::vector<std::unique_ptr<CQVBase>> later;
  // All sixteen stay alive together, so each is tried at an address of its own.
  for (int i = 0; i < 16; ++i) later.emplace_back(new CQVBase);
  for (auto& object : later) EXPECT_EQ(object->IsOwnerOf(head), 0);
  EXPECT_EQ(later[0]->IsOwnerOf(nullptr), 0);
}

TEST(ChartObjects, ExportSavesPicturesOnly) {
  std::vector<std::string> texts;
  // Records the text and answers OK at once, so no dialog waits for a user.
  platform::test::SetMessageBoxHandler([&](const std::string& text, const std::string&, UINT) {
    texts.push_back(text);
    return IDOK;
  });
  CQVBase object;
  // Both calls show one message, but a text export returns 0 and the failed picture returns -1.
  EXPECT_EQ(object.Export("x.txt", 1, nullptr), 0);
  EXPECT_EQ(object.Export("x.bmp", 2, nullptr), -1);
  // Taken out before the assertion below, which can leave the test early. The handler refers to
  // the local texts and must not outlive them.
  platform::test::SetMessageBoxHandler(nullptr);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "对不起，此页面仅支持图形方式的导出！");
  EXPECT_EQ(texts[1], "保存失败");
}

}  // namespace
