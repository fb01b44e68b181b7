// The files and tables a quote server sends after a login, and the version
// list of the program's modules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "formulary/engine/LineRecords.h"
#include "platform/shell/tests/zip_write.h"
#include "quotation/datalink/LoginFiles.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/config/ModuleVersions.h"
#include "quotation/foundation/config/StandardConfig.h"
#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/foundation/stocks/FinanceData.h"
#include "quotation/foundation/stocks/StockManager.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes at a fixed offset and grows the buffer with zeros when the write ends past it, but never
// shrinks it. Fields can therefore be laid down in any order, and gaps between them read as zero.
void Put(Bytes& bytes, size_t at, const void* data, size_t size) {
  if (bytes.size() < at + size) bytes.resize(at + size);
  memcpy(bytes.data() + at, data, size);
}
// The integer helpers copy the value in the machine's own byte order, and PutText adds no
// terminator: a text is ended only by the zeros already behind it.
void PutI32(Bytes& bytes, size_t at, int32_t value) { Put(bytes, at, &value, 4); }
void PutU16(Bytes& bytes, size_t at, uint16_t value) { Put(bytes, at, &value, 2); }
void PutText(Bytes& bytes, size_t at, const std::string& text) { Put(bytes, at, text.data(), text.size()); }

// Builds a block answer: type 0x0408 at 0, key at 4, name in the 32 bytes from 16, data length at
// 48, data from 52. A name of 32 bytes fills its field right up to the length, with no zero
// between them.
Bytes BlockAnswer(int32_t key, const std::string& name, const std::string& data) {
  Bytes answer(52, 0);
  PutU16(answer, 0, 0x0408);
  PutI32(answer, 4, key);
  PutText(answer, 16, name);
  PutI32(answer, 48, static_cast<int32_t>(data.size()));
  PutText(answer, 52, data);
  return answer;
}

// Builds a file answer with a head of 284 bytes: type 0x0708 at 0, stamp at 20, name in the 256
// bytes from 24, data length at 280. The plug-in test relies on these offsets when it looks into
// the stored trailers.
Bytes FileAnswer(const std::string& name, const std::string& data, int32_t stamp) {
  Bytes answer(284, 0);
  PutU16(answer, 0, 0x0708);
  PutI32(answer, 20, stamp);
  PutText(answer, 24, name);
  PutI32(answer, 280, static_cast<int32_t>(data.size()));
  PutText(answer, 284, data);
  return answer;
}

// Same pattern as FileAnswer with a shorter head: the target file name takes the 256 bytes from
// 20, the text length stands at 276 and the text starts at 280.
Bytes SettingsAnswer(const std::string& target, const std::string& text) {
  Bytes answer(280, 0);
  PutU16(answer, 0, 0x0405);
  PutText(answer, 20, target);
  PutI32(answer, 276, static_cast<int32_t>(text.size()));
  PutText(answer, 280, text);
  return answer;
}

// Gives each test its own program folder and puts the process-wide state back afterwards. The
// frame, the ex-rights table and the finance table outlive a test, so a test that leaves them
// filled would change the next one.
class LoginFiles : public ::testing::Test {
 protected:
  ~LoginFiles() override {
    // The frames set by the tests hold lambdas that refer to local variables of the test body.
    // Those are gone by now, so the frame is replaced by an empty one before anything can call
    // them.
    loginfiles::SetFrame({});
    ClearChuQuanTable(true);
    ClearFinanceTable(true);
  }
  // Passes the answer with its real size, so a length field that promises more than the buffer
  // holds can be noticed by the handler. The tests expect 1 for an answer that was used and 0 for
  // one that was dropped.
  int Handle(const Bytes& answer, bool loggedIn = true) {
    return loginfiles::HandleFileAnswer(answer.data(), static_cast<int>(answer.size()), loggedIn);
  }
  // Does not report whether the read worked, so tests that care about a file being absent ask
  // PathExists instead.
  std::string File(const CString& path) {
    std::vector<char> bytes;
    ReadWholeFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
  }
  // Destroyed after the destructor body has run, so the folder object still exists while the
  // tables are being cleared.
  TestProgramFolder folder;
};

// The notices a frame window got: the action and the block its record names.
std::vector<std::pair<WPARAM, std::string>> g_notices;

// Window procedure that copies each notice into g_notices as text, such as "name/-1". The record
// is read during the call and no pointer to it is kept, so it need not outlive the message.
LRESULT CALLBACK NoticeTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessage("Compile Drag Data")) {
    const auto* record = reinterpret_cast<const CompileDragData*>(lParam);
    g_notices.emplace_back(wParam, record ? std::string(record->m_szName) + "/" + std::to_string(record->m_nType)
                                          : std::string("no record"));
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(LoginFiles, BlockFilesNeedTheKeyAndABareName) {
  WNDCLASS type{};
  type.lpfnWndProc = NoticeTarget;
  type.lpszClassName = "LoginFilesFrame";
  RegisterClass(&type);
  HWND window = CreateWindowEx(0, "LoginFilesFrame", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  loginfiles::Frame frame;
  frame.window = window;
  loginfiles::SetFrame(frame);
  // The list is global and survives a test, so it is emptied before the counts below are taken.
  g_notices.clear();
  // The length is given because the data holds zero bytes: 4 + 2 + 6 = 12. The literal is split
  // after \x11 because a hex escape takes in every hex digit that follows, and would swallow the
  // code's digits.
  const std::string data(
      "\x78\x03\0\0"
      "\x01\x11"
      "600000",
      12);
  // Only the key differs from the accepted answer further down (27191 against 27190), so the
  // refusal can come from nothing else.
  EXPECT_EQ(0, Handle(BlockAnswer(27191, "自选", data)));
  EXPECT_FALSE(PathExists(GetSystemPath(FolderKind::Block) + "自选.BLK"));
  // The key is right here, so the names alone cause the refusal: a parent folder, a folder part,
  // no name at all, and a name that merely begins with two dots.
  for (const char* name : {"..\\自选", "a/b", "", "..x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, Handle(BlockAnswer(27190, name, data)));
  }
  // a data length past the answer drops it
  Bytes torn = BlockAnswer(27190, "自选", data);
  // The length field still says 12 while only 11 data bytes are left.
  torn.resize(torn.size() - 1);
  EXPECT_EQ(0, Handle(torn));
  EXPECT_TRUE(g_notices.empty()) << "nothing written, nothing told";
  EXPECT_EQ(1, Handle(BlockAnswer(27190, "自选", data)));
  EXPECT_EQ(data, File(GetSystemPath(FolderKind::Block) + "自选.BLK"));
  // the frame is told which block arrived, by a cleared record
  using Notice = std::pair<WPARAM, std::string>;
  EXPECT_EQ(std::vector<Notice>{Notice(4101, "自选/-1")}, g_notices);
  // a name of the whole 32 bytes is named whole
  const std::string longest(32, 'b');
  // With no zero inside the 32-byte field, the name must be taken by field width and ended in the
  // record. Otherwise the notice would run on into the length bytes or lose its last letter.
  EXPECT_EQ(1, Handle(BlockAnswer(27190, longest, data)));
  ASSERT_EQ(2u, g_notices.size());
  EXPECT_EQ(longest + "/-1", g_notices[1].second);
  DestroyWindow(window);
}

// Formula text is stored as it came and handed to the import callback. A plug-in is stored in two
// halves, each with its length in front and a 285-byte trailer behind, and is not imported.
TEST_F(LoginFiles, FormulaFilesAreImportedAndPluginsStoredSplit) {
  std::vector<CString> imported;
  loginfiles::Frame frame;
  frame.importFormulas = [&imported](const CString& path) { imported.push_back(path); };
  loginfiles::SetFrame(frame);
  const CString formulas = GetSystemPath(23);
  ASSERT_EQ(1, Handle(FileAnswer("Demo.FUN", "MA5:MA(CLOSE,5);", 0)));
  EXPECT_EQ("MA5:MA(CLOSE,5);", File(formulas + "Demo.FUN"));
  ASSERT_EQ(1u, imported.size());
  EXPECT_STREQ(formulas + "Demo.FUN", imported[0]);

  // An odd size makes the halves unequal, 300 and 301 bytes, which shows where the extra byte
  // goes. The pattern repeats only after 256 bytes, so the second half starts with another value
  // (300 * 7 mod 256 = 52) and swapped halves would be noticed.
  std::string plugin(601, '\0');
  for (size_t i = 0; i < plugin.size(); ++i) plugin[i] = static_cast<char>(i * 7);
  const Bytes answer = FileAnswer("calc.dll", plugin, 4321);
  ASSERT_EQ(1, Handle(answer));
  EXPECT_EQ(1u, imported.size()) << "a plug-in is not imported";
  const std::string stored = File(formulas + "calc.dll");
  // First half 4 + 300 + 285 = 589 bytes, second half 4 + 301 + 285 = 590, together 1179. The
  // second length is therefore read at 589.
  ASSERT_EQ(4 + 300 + 285 + 4 + 301 + 285u, stored.size());
  int32_t half = 0, rest = 0;
  memcpy(&half, stored.data(), 4);
  memcpy(&rest, stored.data() + 4 + 300 + 285, 4);
  EXPECT_EQ(300, half);
  EXPECT_EQ(301, rest);
  EXPECT_EQ(plugin.substr(0, 300), stored.substr(4, 300));
  // Offset 24 with 256 bytes is the place of the name field in the answer's head, so the first
  // trailer differs from the head there.
  EXPECT_EQ(plugin.substr(0, 256), stored.substr(4 + 300 + 24, 256)) << "the first trailer carries the data's start";
  EXPECT_EQ(plugin.substr(300), stored.substr(4 + 300 + 285 + 4, 301));
  // The last trailer is an unchanged copy of the answer's first 285 bytes: the 284-byte head and
  // one byte of data. It thus contains the stamp and the name as sent.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.data()), 285), stored.substr(stored.size() - 285));
  // The stamp comes back from the stored plug-in. A plain formula file and a missing file both
  // give 0, so a caller cannot tell these two apart by the stamp.
  EXPECT_EQ(4321, loginfiles::GetLocalFileStamp("calc.dll"));
  EXPECT_EQ(0, loginfiles::GetLocalFileStamp("Demo.FUN"));
  EXPECT_EQ(0, loginfiles::GetLocalFileStamp("missing.dll"));
  // a name with a folder part, or none, writes nothing anywhere
  for (const char* name : {"..\\Quotation.dll", "../x.fun", "sub/x.fun", "sub\\x.dll", "", "..", "/tmp/x.fun"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(0, Handle(FileAnswer(name, plugin, 1)));
  }
  EXPECT_EQ(1u, imported.size());
  EXPECT_FALSE(PathExists(GetProgramPath() + "Quotation.dll"));
  EXPECT_FALSE(PathExists(formulas + "sub"));
}

// Requests are appended to the batch in list order. The text after a colon is a label and not part
// of the name, and calc.dll is stored first so that one entry has a local stamp to send.
TEST_F(LoginFiles, TheDownloadListAsksForEachNamedFileWithItsLocalStamp) {
  ASSERT_EQ(1, Handle(FileAnswer("calc.dll", std::string(40, 'x'), 4321)));
  std::vector<Bytes> batch(1, Bytes(20, 0));  // a request already in the batch stays first
  // Three of the eight entries count: calc.dll, Demo.FUN and notice.txt. The empty one, the one
  // with only a label, the blank one and the two with a folder part are skipped without ending the
  // walk through the list.
  const std::vector<CString> list = {
      "calc.dll:计算插件", "", ":only a text", "Demo.FUN", "  ", "notice.txt:系统公告", "..\\notice.txt", "sub/x.ini"};
  ASSERT_EQ(3, loginfiles::RequestConfiguredFiles(batch, list, 258));
  ASSERT_EQ(4u, batch.size());
  const struct {
    // Demo.FUN was not stored in this test's folder, so its expected stamp is 0.
    const char* name;
    int32_t stamp;
  } expected[] = {{"calc.dll", 4321}, {"Demo.FUN", 0}};
  for (size_t i = 0; i < 2; ++i) {
    const Bytes& request = batch[i + 1];
    SCOPED_TRACE(expected[i].name);
    // A 20-byte head and the 272-byte payload named at offset 16 make 292. The name starts at 36,
    // which leaves 256 bytes for it.
    ASSERT_EQ(292u, request.size());
    EXPECT_EQ(0x0708, quotepackets::ReadU16(request.data()));
    EXPECT_EQ(1 << 2, request[3]) << "marked with the quote class";
    EXPECT_EQ(272, quotepackets::ReadU16(request.data() + 16)) << "the payload length in bytes";
    EXPECT_EQ(13, quotepackets::ReadU16(request.data() + 20));
    EXPECT_EQ(expected[i].stamp, quotepackets::ReadI32(request.data() + 24));
    EXPECT_STREQ(expected[i].name, reinterpret_cast<const char*>(request.data() + 36));
  }
  // any other file is asked for whole, so that its answer is saved as it
  // came; a name with a folder part is not asked for
  const Bytes& whole = batch[3];
  ASSERT_EQ(436u, whole.size());
  EXPECT_EQ(0x0505, quotepackets::ReadU16(whole.data()));
  EXPECT_EQ(1 << 2, whole[3]) << "marked with the quote class";
  EXPECT_STREQ("notice.txt", reinterpret_cast<const char*>(whole.data() + 228));
}

// Each record is a date and four floats a, b, c, d. The expected results follow from ratio = 1 + a
// + b, with a ratio of 0 replaced by 1, and offset = b * c - d.
TEST_F(LoginFiles, ExRightsRecordsGetTheirFactorAndCashAdjustment) {
  AddMarket(0x1100, 20240110, {MakeCode(0x1101, "600000")});
  Bytes answer(20, 0);
  PutU16(answer, 0, 0x0803);
  const CodeInfo code = MakeCode(0x1101, "600000");
  Put(answer, 20, &code, 8);
  // The temporary string lives until the end of the full statement, so its data is still valid
  // while Put copies it.
  Put(answer, 28, std::string(8, '\0').data(), 8);
  // 1 + 0 - 1 = 0 gives the ratio 1.0, while the offset still uses the received figures: -1 * 4 -
  // 0.5 = -4.5.
  const float first[] = {0.0f, -1.0f, 4.0f, 0.5f};   // the sum 0 becomes 1.0
  const float second[] = {0.3f, 0.2f, 10.0f, 1.0f};  // 1.5 and 0.2 x 10 - 1
  PutI32(answer, 36, 20230601);
  Put(answer, 40, first, 16);
  PutI32(answer, 56, 20240105);
  Put(answer, 60, second, 16);
  // A pair of -1 stands where the next record would begin and ends the list.
  PutI32(answer, 76, -1);
  PutI32(answer, 80, -1);
  // Written last because it is taken from the finished size: 84 - 20 = 64 bytes after the head.
  PutI32(answer, 16, static_cast<int32_t>(answer.size() - 20));
  ASSERT_EQ(1, Handle(answer));
  ChuQuanArray* events = FindChuQuanArray(&code);
  ASSERT_TRUE(events);
  ASSERT_EQ(2, events->GetSize());
  EXPECT_FLOAT_EQ(1.0f, events->Event(0)->ratio);
  EXPECT_FLOAT_EQ(-4.5f, events->Event(0)->offset);
  EXPECT_EQ(20230601, events->Event(0)->date);
  EXPECT_FLOAT_EQ(1.5f, events->Event(1)->ratio);
  EXPECT_FLOAT_EQ(1.0f, events->Event(1)->offset);
  // The saved date is the market's day given to AddMarket, not the date of the newest event.
  EXPECT_EQ(20240110, GetPrivateProfileInt("LastUpdated", "exright.dat", 0, GetSettingFilePath("Orionel.ini")));
}

// The servers send the whole list at every login, over the list loaded from
// the ex-rights file at start: a day the list has takes the received
// figures and keeps its switch, a new day goes in date order, and the same
// answer again changes nothing.
TEST_F(LoginFiles, ExRightsSentAgainReplaceTheirDayRatherThanAddingIt) {
  AddMarket(0x1100, 20240110, {MakeCode(0x1101, "600000")});
  const CodeInfo code = MakeCode(0x1101, "600000");
  Bytes answer(20, 0);
  PutU16(answer, 0, 0x0803);
  Put(answer, 20, &code, 8);
  Put(answer, 28, std::string(8, '\0').data(), 8);
  const struct {
    int32_t date;
    float values[4];
  } records[] = {{20240105, {1.0f, 0.0f, 0.0f, 0.5f}}, {20220301, {0.5f, 0.0f, 0.0f, 0.0f}}};
  // Records start at 36, after the head, the code and eight zero bytes, and take 20 bytes each.
  // They are sent newest first here, so the date order expected later has to come from the
  // handler.
  size_t at = 36;
  for (const auto& record : records) {
    PutI32(answer, at, record.date);
    Put(answer, at + 4, record.values, 16);
    at += 20;
  }
  PutI32(answer, at, -1);
  PutI32(answer, at + 4, -1);
  PutI32(answer, 16, static_cast<int32_t>(answer.size() - 20));
  ASSERT_EQ(1, Handle(answer));
  const std::string saved = File(GetSettingFilePath("default.PWR"));
  // The two records take 20 bytes each in the file, 72 in all. A day added twice would show as 20
  // bytes more, which is what the size check in the loop below looks for.
  ASSERT_EQ(12 + 16 + 2 * 20 + 4u, saved.size());

  // the next start: the file holds what the last login sent, then the
  // server sends it again, one day with corrected figures
  ClearChuQuanTable(true);
  ASSERT_EQ(1, LoadChuQuanFile(""));
  // Index 1 is 20240105, since the table is in date order although the server sent that day first.
  FindChuQuanArray(&code)->Event(1)->valid = 0;  // switched off by the user
  const float corrected = 0.6f;
  // The first record starts at 36 with its date, so its fourth float lies at 36 + 4 + 3 * 4 = 52.
  // With the other three figures at 1, 0 and 0, the offset becomes 0 - 0.6 = -0.6.
  Put(answer, 36 + 16, &corrected, 4);  // the dividend of 20240105
  // The first round replaces the figures, and the second sends identical bytes and must leave the
  // same two events. The switched-off day has to stay off through both.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(1, Handle(answer));
    const ChuQuanArray* events = FindChuQuanArray(&code);
    ASSERT_EQ(2, events->GetSize());
    EXPECT_EQ(20220301, events->Event(0)->date);
    EXPECT_EQ(20240105, events->Event(1)->date);
    EXPECT_FLOAT_EQ(0.6f, events->Event(1)->dividend);
    EXPECT_FLOAT_EQ(-0.6f, events->Event(1)->offset);
    EXPECT_EQ(0, events->Event(1)->valid);
    EXPECT_EQ(1, events->Event(0)->valid);
    EXPECT_EQ(saved.size(), File(GetSettingFilePath("default.PWR")).size());
  }
}

// The latest finance figures update the code's record and add a record for
// a code the table lacks, once there is a table; a record without a code or
// cut short is left out. The table is then saved as the Setting file.
TEST_F(LoginFiles, FinanceFiguresUpdateAndAddRecordsOnceThereIsATable) {
  AddMarket(0x1100, 20240110, {MakeCode(0x1101, "600000"), MakeCode(0x1101, "600001")});
  const CodeInfo known = MakeCode(0x1101, "600000"), added = MakeCode(0x1101, "600001");
  // Appends one zeroed 168-byte record: the code at 0, a word at 8, and the figure under test at
  // 20.
  auto record = [](Bytes& answer, const CodeInfo& code, float first) {
    const size_t at = answer.size();
    answer.resize(at + 168, 0);
    Put(answer, at, &code, 8);
    PutI32(answer, at + 8, 1);
    Put(answer, at + 12 + 8, &first, 4);  // after the two head words: the item of 11151
  };
  Bytes answer(20, 0);
  PutU16(answer, 0, 0x0801);
  // The count claims four records. Two are usable, the third has a zeroed code, and the fourth has
  // only 100 of its 168 bytes.
  PutU16(answer, 16, 4);
  record(answer, known, 5.0f);
  record(answer, added, 7.0f);
  record(answer, CodeInfo{}, 9.0f);
  answer.resize(answer.size() + 100, 0);  // a fourth record cut short

  // without a table nothing is made up
  EXPECT_EQ(0, Handle(answer));
  EXPECT_FALSE(FindHisFinanceData(&known));
  EXPECT_FALSE(FindHisFinanceData(&added));

  // A file of an 8-byte head and one 166-byte record. The code's text is at 4 in the record and
  // the first figure at 18, two bytes earlier than in the 168-byte record of the answer, so the
  // two layouts cannot be copied over each other whole.
  std::string file(8 + 166, '\0');
  memcpy(&file[8 + 4], "600000", 6);
  const float old = 3.0f;
  memcpy(&file[8 + 10 + 8], &old, 4);
  ASSERT_TRUE(WriteWholeFile(GetSettingFilePath("curfinance.fin"), file.data(), file.size()));
  ASSERT_EQ(1, LoadCurFinanceFile(""));
  ASSERT_TRUE(FindHisFinanceData(&known));
  EXPECT_FLOAT_EQ(3.0f, FindHisFinanceData(&known)->items[0]);
  EXPECT_EQ(1, Handle(answer));
  ASSERT_TRUE(FindHisFinanceData(&known));
  ASSERT_TRUE(FindHisFinanceData(&added));
  EXPECT_FLOAT_EQ(5.0f, FindHisFinanceData(&known)->items[0]);
  EXPECT_FLOAT_EQ(7.0f, FindHisFinanceData(&added)->items[0]);
  EXPECT_EQ(1, FindHisFinanceData(&added)->valid);
  // 8 + 2 * 166 = 340 bytes: the record without a code and the cut one did not reach the file
  // either.
  EXPECT_EQ(8u + 2 * 166, File(GetSettingFilePath("curfinance.fin")).size()) << "the two codes saved";
  EXPECT_EQ(20240110, GetPrivateProfileInt("LastUpdated", "curfinance.fin", 0, GetSettingFilePath("Orionel.ini")));
}

// The archive holds entries named like the program's own settings files, so unpacking it into the
// Setting folder would overwrite the user's Communication.ini. The handler must store the
// archive's bytes unchanged as sysblock.
TEST_F(LoginFiles, TheSystemBlockArchiveIsKeptAndNeverUnpackedIntoTheSettings) {
  const CString mine = GetSettingFilePath("Communication.ini");  // makes the folder
  WriteFileBytes(folder.Native("Setting/Communication.ini"), "[mine]\r\n");
  const std::string zip = folder.Native("block.zip");
  ASSERT_TRUE(ziptest::WriteZip(zip, {{"Communication.ini", "[server]\r\n"}, {"Orionel.ini", "x"}, {"a.blk", "y"}}));
  const std::string archive = ReadFileBytes(zip);
  Bytes answer(420, 0);
  PutU16(answer, 0, 0x0806);
  // The head is 420 bytes long, with the archive's length in its last four.
  PutI32(answer, 416, static_cast<int32_t>(archive.size()));
  PutText(answer, 420, archive);
  std::set<std::string> before;
  for (const auto& e : std::filesystem::directory_iterator(folder.Native("Setting")))
    before.insert(e.path().filename().string());
  ASSERT_EQ(1, Handle(answer));
  EXPECT_EQ(archive, File(GetSettingFilePath("sysblock")));
  EXPECT_EQ("[mine]\r\n", File(mine));
  std::set<std::string> after;
  for (const auto& e : std::filesystem::directory_iterator(folder.Native("Setting")))
    after.insert(e.path().filename().string());
  // The names are compared as whole sets, so any further file that appears in the folder fails the
  // test, not only the entries of the archive.
  before.insert("sysblock");
  EXPECT_EQ(before, after);
}

// Runs the two kinds of push one after the other on the same file, so the forced push starts from
// the result of the merge. An unforced push writes key by key, and a key the server does not
// mention stays.
TEST_F(LoginFiles, SettingsPushesMergeOnlyServerSectionsOfALoggedInSession) {
  const CString target = GetSettingFilePath("Communication.ini");
  WriteFileBytes(folder.Native("Setting/Communication.ini"),
                 "[站点公共信息]\r\n当前版本号=1.0\r\n用户=me\r\n[行情服务器-一]\r\n地址=10.0.0.1\r\n旧=1\r\n");
  const std::string merged =
      "[站点公共信息]\r\n当前版本号=2.0\r\n用户=server\r\n强制使用服务器配置=0\r\n"
      "[行情服务器-一]\r\n地址=127.0.0.2\r\n[行情服务器-二]\r\n地址=127.0.0.3\r\n";
  // The same text is sent with and without a login, so the login flag alone decides. The version
  // read back must still be the old 1.0.
  EXPECT_EQ(0, Handle(SettingsAnswer("Communication.ini", merged), false)) << "no login on this session";
  CString value;
  ReadIniString("站点公共信息", "当前版本号", value, target);
  EXPECT_STREQ("1.0", value);
  EXPECT_EQ(1, Handle(SettingsAnswer("Communication.ini", merged)));
  ReadIniString("站点公共信息", "当前版本号", value, target);
  EXPECT_STREQ("2.0", value);
  ReadIniString("站点公共信息", "用户", value, target);
  EXPECT_STREQ("me", value) << "the site record keeps everything but its version";
  ReadIniString("行情服务器-一", "地址", value, target);
  EXPECT_STREQ("127.0.0.2", value);
  EXPECT_TRUE(ReadIniString("行情服务器-一", "旧", value, target));
  EXPECT_TRUE(ReadIniString("行情服务器-二", "地址", value, target));

  // forced: the server sections are replaced whole, the user's record stays
  const std::string forced =
      "[站点公共信息]\r\n当前版本号=3.0\r\n用户=server\r\n强制使用服务器配置=1\r\n"
      "[行情服务器-一]\r\n地址=127.0.0.9\r\n";
  // The merge is called directly here, without the login check in front of it. Both temporary
  // answers live until the call returns, and being built from the same text they agree in size.
  EXPECT_EQ(
      1, loginfiles::MergeCommunicationSettings(SettingsAnswer("Communication.ini", forced).data(),
                                                static_cast<int>(SettingsAnswer("Communication.ini", forced).size())));
  // This key outlived the unforced merge above. Its absence now shows that the section was emptied
  // before the pushed keys were written.
  EXPECT_FALSE(ReadIniString("行情服务器-一", "旧", value, target));
  ReadIniString("站点公共信息", "用户", value, target);
  EXPECT_STREQ("me", value);
  EXPECT_TRUE(PathExists(target + "Bak"));

  // A refused target gives -1, unlike the 0 that Handle gives for a dropped answer. A bare .ini
  // name is not enough: Orionel.ini is refused too, and must not be created.
  for (const char* bad : {"..\\Communication.ini", "Orionel.ini", "x.cfg", "Setting\\a.ini"}) {
    SCOPED_TRACE(bad);
    const Bytes answer = SettingsAnswer(bad, forced);
    EXPECT_EQ(-1, loginfiles::MergeCommunicationSettings(answer.data(), static_cast<int>(answer.size())));
  }
  EXPECT_FALSE(PathExists(GetSettingFilePath("Orionel.ini")));
}

// A push whose writing fails half-way (a value the settings file cannot
// hold) leaves the file as it was, also when a backup of an earlier push
// lies beside it, and makes no file where there was none.
TEST_F(LoginFiles, ASettingsPushThatFailsToWriteLeavesTheFileAsItWas) {
  const CString target = GetSettingFilePath("Communication.ini");
  const std::string before = "[站点公共信息]\r\n当前版本号=1.0\r\n[行情服务器-一]\r\n地址=10.0.0.1\r\n旧=1\r\n";
  WriteFileBytes(folder.Native("Setting/Communication.ini"), before);
  WriteFileBytes(folder.Native("Setting/Communication.iniBak"), "[an earlier push]\r\n");
  // Both ways of writing are tried, replacing whole sections and merging keys. The second round
  // also depends on the first having left the file unchanged.
  for (const char* forced : {"1", "0"}) {
    SCOPED_TRACE(forced);
    // The lone carriage return inside the last value is what cannot be written. A good address
    // stands before it, so a partly written section would show up in the comparison with the old
    // text.
    const std::string text = std::string("[站点公共信息]\r\n当前版本号=2.0\r\n强制使用服务器配置=") + forced +
                             "\r\n[行情服务器-一]\r\n地址=127.0.0.9\r\n坏=a\rb\r\n";
    EXPECT_EQ(0, Handle(SettingsAnswer("Communication.ini", text)));
    EXPECT_EQ(before, File(target));
    // Keeps the site record and swaps the server section for one that holds only the bad value.
    // New.ini does not exist beforehand, so undoing the push means removing the file, not
    // restoring it.
    const std::string fresh = text.substr(0, text.find("[行情服务器-一]")) + "[行情服务器-新]\r\n坏=a\rb\r\n";
    EXPECT_EQ(0, Handle(SettingsAnswer("New.ini", fresh)));
    EXPECT_FALSE(PathExists(GetSettingFilePath("New.ini")));
  }
}

TEST_F(LoginFiles, TheVersionListNamesEachMarkedModule) {
  const ModuleRecordBlock record = MakeModuleRecord(QuotationDescription, QuotationVersion);
  // The record is put behind 100 filler bytes, so it has to be found by searching the file and not
  // at a fixed place. The other two programs carry no record and stay out of the list.
  WriteFileBytes(folder.Native("Quotation.exe"),
                 std::string(100, 'x') + std::string(record.bytes, sizeof record.bytes));
  WriteFileBytes(folder.Native("Plain.exe"), "no record");
  WriteFileBytes(folder.Native("AutoExe.exe"), "updater");
  // Only the part up to the last slash is used: the file name at the end is replaced by the
  // module's name in the HTTP entry checked below. The TCP entry holds the bare name.
  loginfiles::UpdateAddressPrefix = "http://127.0.0.1:8080/up/exe/HqVersion.DAT";
  std::vector<loginfiles::VersionEntry> list;
  ASSERT_TRUE(loginfiles::BuildVersionList(&list, false));
  ASSERT_EQ(1u, list.size());
  EXPECT_STREQ("Quotation.exe", list[0].fileName);
  EXPECT_STREQ("4.00.02.08", list[0].version);
  const CString versions = GetSettingFilePath("HqVersion.dat");
  EXPECT_EQ(0, File(versions).find(";说明\r\n;按Ctrl+Shift+Alt+F11快键产生此版本信息文件\r\n"));
  CString value;
  ReadIniString("HTTP", "Quotation.exe", value, versions);
  EXPECT_STREQ("http://127.0.0.1:8080/up/exe/Quotation.exe", value);
  ReadIniString("TCP", "Quotation.exe", value, versions);
  EXPECT_STREQ("Quotation.exe", value);
  // up to date while its time is the updater's: a second call keeps the file as it is
  WritePrivateProfileString("version", "Marker.exe", "1", versions);
  // Has to follow the write above, which changes the file's time. Equal times make the file count
  // as current, and the second call then returns two entries.
  std::filesystem::last_write_time(folder.Native("Setting/HqVersion.dat"),
                                   std::filesystem::last_write_time(folder.Native("AutoExe.exe")));
  list.clear();
  ASSERT_TRUE(loginfiles::BuildVersionList(&list, false));
  EXPECT_EQ(2u, list.size());
}

// An instrument is changed only when both its close and its volume differ from the stored values.
// Panes are refreshed once for an answer, however many entries it holds.
TEST_F(LoginFiles, InstrumentUpdatesAndPushListsReachTheFrame) {
  const CodeInfo codes[] = {MakeCode(0x1101, "600000"), MakeCode(0x1101, "600001")};
  CQVBourseInfo* market = AddMarket(0x1100, 20240110, {codes[0], codes[1]});
  market->AddStockKeys("600000", "600000", "600000", 0);
  market->AddStockKeys("600001", "600001", "600001", 1);
  // Both instruments start from the same values, 100 and 5, so the entries 120/7 and 130/5 differ
  // in both values and in one.
  for (const CodeInfo& code : codes) {
    StockUserInfo* stock = GetStockByCodeInfo(&code, 0);
    ASSERT_TRUE(stock);
    stock->prevClose = 100;
    stock->fiveDayVolume = 5;
  }
  std::vector<StockUserInfo*> updated;
  int refreshes = 0, pushes = 0, pushRefreshes = 0;
  loginfiles::Frame frame;
  frame.updateInstrument = [&updated](StockUserInfo* stock) { updated.push_back(stock); };
  frame.refreshPanes = [&refreshes] { ++refreshes; };
  frame.updatePushList = [&pushes](const uint8_t*) { ++pushes; };
  frame.refreshPushList = [&pushRefreshes] { ++pushRefreshes; };
  loginfiles::SetFrame(frame);

  // entries from 36: both values new, only the close new, an unknown code
  Bytes answer(36, 0);
  PutU16(answer, 0, 0x0105);
  PutU16(answer, 16, 4);
  const CodeInfo unknown = MakeCode(0x1101, "699999");
  const struct {
    CodeInfo code;
    int32_t close, volume;
  } entries[] = {{codes[0], 120, 7}, {codes[1], 130, 5}, {unknown, 1, 1}};
  for (size_t j = 0; j < 3; ++j) {
    Put(answer, 36 + 32 * j, &entries[j].code, 8);
    PutI32(answer, 44 + 32 * j, entries[j].close);
    PutI32(answer, 48 + 32 * j, entries[j].volume);
  }
  // The last field written ends at 116, so this pads the third entry to its full 32 bytes and
  // gives 132 in all. The unknown code in that entry is passed over.
  answer.resize(36 + 32 * 3);  // a count of 4 over three entries reads three
  EXPECT_EQ(1, Handle(answer));
  ASSERT_EQ(1u, updated.size());
  EXPECT_EQ(120, updated[0]->prevClose);
  EXPECT_EQ(7, updated[0]->fiveDayVolume);
  EXPECT_EQ(100, GetStockByCodeInfo(&codes[1], 0)->prevClose) << "only one of the two values differed";
  EXPECT_EQ(1, refreshes);

  // The count says 3 but the buffer holds two 32-byte entries, so the callback runs twice and the
  // closing refresh once.
  Bytes push(20 + 2 * 32, 0);
  PutU16(push, 0, 0x0A02);
  PutU16(push, 16, 3);
  EXPECT_EQ(1, Handle(push));
  EXPECT_EQ(2, pushes);
  EXPECT_EQ(1, pushRefreshes);
}

// The page's file name is the frame's prefix followed by leftinfo.htm. The same name is the key of
// its stamp in Orionel.ini, which must be written before the answer is handled.
TEST_F(LoginFiles, TheInformationPageAsksForItsListWithItsStamp) {
  std::vector<std::vector<uint8_t>> sent;
  loginfiles::Frame frame;
  frame.key = 0x1234;
  frame.infoPagePrefix = "wsat";
  frame.siteUser = "trader";
  frame.sendRequest = [&sent](const std::vector<uint8_t>& request) { sent.push_back(request); };
  loginfiles::SetFrame(frame);
  WritePrivateProfileString("LastUpdated", "wsatleftinfo.htm", "77", GetSettingFilePath("Orionel.ini"));
  Bytes page(20, 0);
  PutU16(page, 0, 0x0D04);
  EXPECT_EQ(1, Handle(page));
  // A placeholder is stored because the page does not exist yet.
  EXPECT_EQ("正在下载,请稍候......", File(GetSettingFilePath("wsatleftinfo.htm")));
  ASSERT_EQ(1u, sent.size());
  // Two columns and one row, then the column names, then the row with the frame's user and the
  // stored stamp 77. The length at offset 20 counts these 40 bytes without any padding.
  const std::string text = "2,1,\r\nvc_user_no,l_crc_zx,\r\ntrader,77,\r\n";
  int32_t length = 0;
  memcpy(&length, sent[0].data() + 20, 4);
  EXPECT_EQ(static_cast<int32_t>(text.size()), length);
  EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(sent[0].data()) + 24, text.size()));
  EXPECT_EQ(0x0C0A, sent[0][0] | sent[0][1] << 8);
  // The text ends at 24 + 40 = 64, which leaves no remainder, so the request must be padded: 20 +
  // 48 = 68 is the next size that leaves 4.
  EXPECT_EQ(0, sent[0].size() % 8 - 4) << "a head and whole 8-byte units";

  // an existing page is kept; its list answer to this frame reaches the frame
  WriteFileBytes(folder.Native("Setting/wsatleftinfo.htm"), "page");
  EXPECT_EQ(1, Handle(page));
  EXPECT_EQ("page", File(GetSettingFilePath("wsatleftinfo.htm")));
}

}  // namespace
