// Installing history data from files into the store: ".dad" and ".dfx"
// files, data folders, finance statements and the merge, on the worker
// thread with progress and log posted to a window; a cancel at any point
// puts the store back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/idtable.h"
#include "platform/shell/tests/zip_write.h"
#include "quotation/datalink/HistoryInstall.h"
#include "quotation/datalink/StoreLink.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/datalink/FinanceInstall.h"
#include "quotation/foundation/config/RegisteredMessages.h"
#include "quotation/foundation/helpers/SystemPaths.h"

namespace InstallFlags = history::InstallFlags;
using history::InstallRequest;
using store::StockDay;

namespace {

// Days written by these tests carry this in `value`. The export test compares files byte for byte,
// so the field has to come back from a .dfx file unchanged.
constexpr int32_t HistoryNoValue = 0x7FFFFFFF;
constexpr DWORD InstallWait = 60000;

// The low byte is masked off, so an instrument of type 0x1101 gets the name of its market 0x1100.
// The name is also the market's folder under data, which is why StoreDay and WriteStoreDay use the
// same words.
char* ExportMarketName(short codeType, char* buffer, int size) {
  const uint16_t bourse = static_cast<uint16_t>(codeType) & 0xFF00;
  snprintf(buffer, static_cast<size_t>(size), "%s", bourse == 0x1100 ? "shase" : bourse == 0x1200 ? "sznse" : "other");
  return buffer;
}

// Amount and volume are derived from the close, so one number makes a day that can be recognised:
// a close of 10 gives the volume 10 and the amount 70.
StockDay HistoryDay(int32_t date, int32_t close) {
  StockDay day{};
  day.date = date;
  day.open = day.high = day.low = day.close = close;
  day.amount = close * 7;
  day.volume = static_cast<uint32_t>(close);
  day.value = HistoryNoValue;
  return day;
}

// A .day file is the plain array of records, 40 bytes each, so file content can be compared with
// this string directly.
std::string HistoryDayBytes(const std::vector<StockDay>& days) {
  return std::string(reinterpret_cast<const char*>(days.data()), days.size() * sizeof(StockDay));
}

class HistoryInstall : public ::testing::Test {
 protected:
  // The code members are declared last but are initialized before this body runs, so they can be
  // used here. The markets must be known before an install, since a source's codes are matched to
  // the instruments listed in them.
  HistoryInstall() {
    store::SetMarketNameSource(ExportMarketName);
    AddMarket(0x1100, 20240110, {shanghai[0], shanghai[1]});
    AddMarket(0x1200, 20240110, {shenzhen});
  }
  // The tests read an empty string as "no such file in the store".
  std::string StoreDay(const char* market, const char* code) {
    return ReadFileBytes(folder.Native(std::string("data/") + market + "/day/" + code + ".day"));
  }
  void WriteStoreDay(const char* market, const char* code, const std::vector<StockDay>& days) {
    CreateDirectoryPath(folder.Windows() + "data\\" + market + "\\day\\", 1);
    WriteFileBytes(folder.Native(std::string("data/") + market + "/day/" + code + ".day"), HistoryDayBytes(days));
  }
  // A snapshot of path and content: two equal maps mean that no file was added, removed or
  // changed. Empty folders do not show in it. The data folder must exist, because the directory
  // iterator throws when it is missing.
  std::map<std::string, std::string> StoreFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Native("data")))
      if (entry.is_regular_file()) files[entry.path().string()] = ReadFileBytes(entry.path().string());
    return files;
  }
  // One installation on this thread.
  std::string Install(uint16_t flags, const CString& path, std::atomic<int>* goOn = nullptr) {
    // The run is synchronous, so its progress and log messages wait in the queue until the drain.
    // Without that call a test would look at an empty sink. If the caller gives no flag, a local
    // one set to 1 lets the run go to its end.
    InstallRequest request;
    request.flags = flags;
    request.window = sink.Window();
    request.path = path;
    std::atomic<int> on{1};
    const std::string log = (const char*)history::InstallData(
        request, history::CollectInstallContext(), install::ProgressChannel(sink.Window(), goOn ? goOn : &on));
    sink.Drain();
    return log;
  }
  // The file is written by its native path and returned by its Windows path, the form an install
  // request takes.
  CString Write(const std::string& name, const std::string& bytes) {
    WriteFileBytes(folder.Native(name), bytes);
    return folder.Windows() + name.c_str();
  }
  TestProgramFolder folder;
  InstallSink sink;
  const CodeInfo shanghai[2] = {MakeCode(0x1101, "600000"), MakeCode(0x1101, "600001")};
  const CodeInfo shenzhen = MakeCode(0x1201, "001234");
};

TEST_F(HistoryInstall, AStoreExportedToDfxInstallsIntoAnEmptyStoreAsItWas) {
  WriteStoreDay("shase", "600000", {HistoryDay(20240102, 10), HistoryDay(20240103, 11)});
  WriteStoreDay("shase", "600001", {HistoryDay(20240104, 20)});
  WriteStoreDay("sznse", "001234", {HistoryDay(20240102, 30), HistoryDay(20240105, 31)});
  // Taken before the export, because the store is deleted below and this copy is all that remains
  // to compare with.
  const auto before = StoreFiles();

  InstallRequest merge;
  merge.flags = InstallFlags::Merge;
  merge.window = sink.Window();
  merge.merge.start = 20240101;
  merge.merge.end = 20240110;
  merge.merge.outputPath = folder.Windows() + "all.dfx";
  std::atomic<int> goOn{1};
  const std::string log = (const char*)history::InstallData(merge, history::CollectInstallContext(),
                                                            install::ProgressChannel(sink.Window(), &goOn));
  EXPECT_NE(std::string::npos, log.find("^_^ 数据生成成功,结果文件:")) << log;

  // With the store gone, each file found afterwards must have come out of the .dfx file.
  std::filesystem::remove_all(folder.Native("data"));
  const std::string installed = Install(InstallFlags::FromPath, folder.Windows() + "all.dfx");
  EXPECT_EQ(before, StoreFiles()) << installed;
  // Instruments are numbered from 0000 through both markets, so the third one has 0002.
  EXPECT_NE(std::string::npos, installed.find(" 0002.股票 001234- 数据成功安装!\r\n")) << installed;
  EXPECT_EQ(0, installed.find("提示信息开始\r\n\r\n"));
  // The closing text must first be found exactly its own length before the end, which proves that
  // it stands last and occurs once.
  EXPECT_EQ(installed.size() - strlen("提示信息终止\r\n\r\n"), installed.find("提示信息终止\r\n\r\n"));
  ASSERT_FALSE(sink.logs.empty());
  EXPECT_EQ(installed, sink.logs.back());
  ASSERT_FALSE(sink.progress.empty());
  EXPECT_EQ(install::ProgressState::Start, sink.progress.front().state);
  EXPECT_EQ(install::ProgressState::Finished, sink.progress.back().state);
  // A total of 1 on the last progress record marks a run that was completed; a cancelled one has
  // -1.
  EXPECT_EQ(1, sink.progress.back().total);
  // The flag was 1 at the start, and the merge leaves it at 0 when it ends. The install after it
  // used a flag of its own.
  EXPECT_EQ(0, goOn.load());
}

TEST_F(HistoryInstall, AForeignDadFileMapsCodesAndUnits) {
  // "SZ1234" has a market prefix and only four digits. It must find the instrument 001234 of the
  // Shenzhen market, so the prefix chooses the market and the digits are filled with zeros to six.
  const CString path = Write("x.dad", DadFileBytes({{"SZ1234", {{20240102, 1.5f, 2.25f, 1.0f, 2.0f, 300.7f, 45678.9f}}},
                                                    {"SH600001", {{20240103, 3, 3, 3, 3, 1, 2000}}}}));
  const std::string log = Install(InstallFlags::FromPath, path);
  const std::string bytes = StoreDay("sznse", "001234");
  // One day is 40 bytes. This has to be an assertion that stops the test, since the copy below
  // reads a whole record from the string.
  ASSERT_EQ(40u, bytes.size()) << log;
  StockDay day;
  memcpy(&day, bytes.data(), sizeof day);
  // Prices are stored as whole numbers in the instrument's unit, so the expected high is 2.25
  // times that unit. A unit that is not positive counts as 1.
  const int unit = GetPriceUnit(&shenzhen) > 0 ? GetPriceUnit(&shenzhen) : 1;
  EXPECT_EQ(20240102, day.date);
  EXPECT_EQ(static_cast<int32_t>(2.25f * unit), day.high);
  // The fraction is cut and not rounded: 300.7 becomes 300, and the amount 45678.9 becomes 45
  // thousands.
  EXPECT_EQ(300u, day.volume);
  EXPECT_EQ(45, day.amount);  // thousands
  EXPECT_EQ(40u, StoreDay("shase", "600001").size());
  EXPECT_EQ("", StoreDay("shase", "600000"));
  // The file lists Shenzhen first, yet Shanghai has the number 0000: instruments are installed in
  // the order of the markets and not of the file.
  EXPECT_NE(std::string::npos, log.find(" 0000.股票 600001- 数据成功安装!")) << log;
  EXPECT_NE(std::string::npos, log.find(" 0001.股票 001234- 数据成功安装!")) << log;
}

TEST_F(HistoryInstall, AZipArchiveInstallsTheFilesItHolds) {
  const std::string shanghai = DadFileBytes({{"SH600001", {{20240103, 3, 3, 3, 3, 1, 2000}}}});
  const std::string shenzhen = DadFileBytes({{"SZ1234", {{20240102, 2, 2, 2, 2, 1, 1000}}}});
  // 600000 stands only in the two entries that must not be installed, so an empty file for it
  // shows that both were passed over.
  const std::vector<ziptest::EntrySpec> entries = {
      {"sh.dad", shanghai},
      {"深圳.dad", shenzhen},                                                           // a GBK name
      {"../escape.dad", DadFileBytes({{"SH600000", {{20240104, 4, 4, 4, 4, 1, 1}}}})},  // refused
      {"nested/600000", HistoryDayBytes({HistoryDay(20240105, 5)})},                    // not a source
  };
  // by its extension, and a ".dat" that begins as a zip archive
  for (const char* name : {"hist.zip", "hist.dat"}) {
    SCOPED_TRACE(name);
    // The store is emptied for each name. Otherwise the files of the first round would satisfy the
    // checks of the second.
    std::filesystem::remove_all(folder.Native("data"));
    ASSERT_TRUE(ziptest::WriteZip(folder.Native(name), entries));
    const std::string log = Install(InstallFlags::FromPath, folder.Windows() + name);
    EXPECT_EQ(40u, StoreDay("shase", "600001").size()) << log;
    EXPECT_EQ(40u, StoreDay("sznse", "001234").size());
    EXPECT_EQ("", StoreDay("shase", "600000"));
    // The log names the unpacked files and not the archive, so the expected paths are built from
    // the folder the install unpacks into.
    const CString unpacked = history::CollectInstallContext().archiveFolder;
    EXPECT_NE(std::string::npos, log.find("):安装文件 " + std::string(unpacked + "sh.dad") + " 数据开始!!!")) << log;
    EXPECT_NE(std::string::npos, log.find("):安装文件 " + std::string(unpacked + "深圳.dad") + " 数据开始!!!"));
    EXPECT_EQ(std::string::npos, log.find("无法识别的数据格式"));
    EXPECT_EQ(std::string::npos, log.find("escape"));
    EXPECT_FALSE(PathExists(folder.Windows() + "escape.dad"));
  }
}

TEST_F(HistoryInstall, OnlyASavedInstrumentIsLoggedAsInstalled) {
  // the Shanghai market folder cannot be made: a file stands where it goes
  CreateDirectoryPath(folder.Windows() + "data\\", 1);
  WriteFileBytes(folder.Native("data/shase"), "x");
  const CString path =
      Write("x.dad",
            DadFileBytes({{"SH600000", {{20240102, 1, 1, 1, 1, 1, 1}}}, {"SZ001234", {{20240102, 2, 2, 2, 2, 2, 2}}}}));
  const std::string log = Install(InstallFlags::FromPath, path);
  // A failed instrument still takes its number, so the next one is 0001, and a failure in one
  // market does not stop the other.
  EXPECT_NE(std::string::npos, log.find(" 0000.股票 600000- 数据安装失败!\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find(" 0001.股票 001234- 数据成功安装!\r\n")) << log;
  EXPECT_EQ(std::string::npos, log.find("600000- 数据成功安装"));
}

TEST_F(HistoryInstall, SourcesItCannotReadAreLogged) {
  // The file has the signature of a zip archive and then zeros, so it is taken for an archive but
  // cannot be opened as one.
  const CString zip = Write("a.zip", std::string("PK\x03\x04", 4) + std::string(30, '\0'));
  const CString text = Write("a.txt", "text");
  const CString badDfx = Write("bad.dfx", std::string(40, '\0'));
  // The same bytes under ".dat" must give the same message, because a .dat file is judged by its
  // first bytes and not by its extension.
  const CString zipInDisguise = Write("b.dat", std::string("PK\x03\x04", 4) + std::string(30, '\0'));
  // a file whose read the system refuses (this one takes reads of 8 bytes only)
  ASSERT_EQ(0, symlink("/proc/self/pagemap", folder.Native("c.dat").c_str()));
  // Opening this file works and reading it fails, so the case covers a failed read of the first
  // bytes. The run then goes on as for a file that is no archive and reports the open error.
  const CString unreadable = folder.Windows() + "c.dat";
  const struct {
    CString path;
    std::string expected;
  } cases[] = {
      {zip, "无法识别的数据格式!!!\r\n\r\n"},
      {zipInDisguise, "无法识别的数据格式!!!\r\n\r\n"},
      {text, std::string("打开文件 ") + (const char*)text + " 错误!!!\r\n\r\n"},
      {unreadable, std::string("打开文件 ") + (const char*)unreadable + " 错误!!!\r\n\r\n"},  // taken as no archive
      {badDfx, std::string("初始化文件 ") + (const char*)badDfx + " 失败，请您确认磁盘空间是否够用!!!\r\n\r\n"},
  };
  // Each source must be named in the log and install nothing, and the run must still end as
  // Finished: a source that cannot be read is a logged result and not a cancel.
  for (const auto& c : cases) {
    SCOPED_TRACE((const char*)c.path);
    const std::string log = Install(InstallFlags::FromPath, c.path);
    EXPECT_NE(std::string::npos, log.find(c.expected)) << log;
    EXPECT_EQ(std::string::npos, log.find("数据成功安装"));
    // the installation goes to its end: not broken off, its log posted
    ASSERT_FALSE(sink.progress.empty());
    EXPECT_EQ(install::ProgressState::Finished, sink.progress.back().state);
    ASSERT_FALSE(sink.logs.empty());
    EXPECT_EQ(log, sink.logs.back());
  }
}

TEST_F(HistoryInstall, AFolderEndingInDataInstallsItsTwoDayFolders) {
  // The folder is recognised by the end of its name, so it need not be the program's own data
  // folder. The files in it have no extension, while the store gives them ".day".
  CreateDirectoryPath(folder.Windows() + "OtherDATA\\shase\\DAY\\", 1);
  CreateDirectoryPath(folder.Windows() + "OtherDATA\\sznse\\DAY\\", 1);
  WriteFileBytes(folder.Native("OtherDATA/shase/DAY/600000"), HistoryDayBytes({HistoryDay(20240102, 5)}));
  WriteFileBytes(folder.Native("OtherDATA/sznse/DAY/001234"),
                 HistoryDayBytes({HistoryDay(20240103, 6), HistoryDay(20240104, 7)}));
  WriteFileBytes(folder.Native("OtherDATA/sznse/DAY/600001"), std::string(41, '\x01'));  // no whole records
  const std::string log = Install(InstallFlags::FromPath, folder.Windows() + "OtherDATA");
  EXPECT_EQ(HistoryDayBytes({HistoryDay(20240102, 5)}), StoreDay("shase", "600000")) << log;
  EXPECT_EQ(HistoryDayBytes({HistoryDay(20240103, 6), HistoryDay(20240104, 7)}), StoreDay("sznse", "001234"));
  EXPECT_EQ("", StoreDay("shase", "600001"));
}

TEST_F(HistoryInstall, FinanceStatementsInstallThroughTheSameCommand) {
  // The same 20-byte head as in the finance install tests: the type at 0 and the version at 12,
  // followed by the records.
  std::string source(20, '\0');
  const int32_t type = 20040401, version = 2;
  memcpy(&source[0], &type, 4);
  memcpy(&source[12], &version, 4);
  finance::FinanceStatementRecord record{};
  memcpy(record.code, "600000", 6);
  record.stamp = 4;
  // One value has to be set, because a record whose values are all near zero is skipped as empty.
  record.values[0] = 1;
  source.append(reinterpret_cast<const char*>(&record), sizeof record);
  const std::string log = Install(InstallFlags::FromPath | InstallFlags::Finance, Write("hisfinance.dat", source));
  EXPECT_NE(std::string::npos, log.find("操作:\r\n安装财务报表分析数据文件\r\n\r\n路径:\r\n")) << log;
  EXPECT_NE(std::string::npos, log.find("成功安装了1个数据")) << log;
  // The instrument's file holds the one record of 486 bytes, without the head of the source.
  EXPECT_EQ(486u, ReadFileBytes(folder.Native("FinancialData/600000.dat")).size());
  // Messages that are neither progress nor log are kept in `others`. A finance install posts this
  // one so that the window learns of the new data.
  ASSERT_FALSE(sink.others.empty());
  EXPECT_EQ(RegisteredMessage(MessageId::CompileDragData), sink.others.front().first);
  EXPECT_EQ(4098u, sink.others.front().second);
}

TEST_F(HistoryInstall, ACancelAtAnyPointLeavesTheStoreAsItWas) {
  WriteStoreDay("shase", "600000", {HistoryDay(20230102, 1)});
  WriteStoreDay("sznse", "001234", {HistoryDay(20230102, 2), HistoryDay(20230103, 3)});
  // The snapshot holds both instruments' old days. The source changes the file of 600000 and adds
  // one for 600001, so putting the store back means restoring the one and removing the other.
  const auto before = StoreFiles();
  const CString first =
      Write("1.dad",
            DadFileBytes({{"SH600000", {{20240102, 1, 1, 1, 1, 1, 1}}}, {"SH600001", {{20240102, 1, 1, 1, 1, 1, 1}}}}));

  // cancelled before anything was read
  std::atomic<int> off{0};
  std::string log = Install(InstallFlags::FromPath, first, &off);
  EXPECT_NE(std::string::npos, log.find("被用户强制终止!!!")) << log;
  EXPECT_EQ(before, StoreFiles());

  // cancelled after the k-th progress record, on the worker thread
  int cancelledRuns = 0;
  bool finished = false;
  // Each round cancels one progress record later than the round before, until k is so large that
  // the run completes. A cancelled round has restored the store, so the next one starts from the
  // same state. The limit of 64 ends the loop should no run ever complete.
  for (size_t k = 1; !finished && k <= 64; ++k) {
    SCOPED_TRACE(k);
    InstallSink cancelling;
    // The flag is 0 here and the runs still go past the first record, so the worker sets it to 1
    // when it starts. InstallData called directly does not do so, which is why the call above with
    // a 0 is cancelled at once.
    std::atomic<int> goOn{0};
    size_t seen = 0;  // on the worker thread
    install::ProgressChannel progress(cancelling.Window(), &goOn);
    // The observer must be set before the channel is handed to the worker. It runs on the worker's
    // thread in the middle of the install, which makes the point of the cancel exact; a cancel
    // from this thread would depend on timing.
    progress.SetObserver([&](const install::DataInstallProgress&) {
      if (++seen == k) goOn = 0;
    });
    InstallRequest request;
    request.flags = InstallFlags::FromPath;
    request.window = cancelling.Window();
    request.path = first;
    history::InstallWorker worker;
    ASSERT_TRUE(worker.Start(request, history::CollectInstallContext(), progress));
    // The messages are pumped until the log has come, and then the thread is waited for. Only
    // after both are the progress list complete and the files at rest, so the checks below must
    // not move up.
    ASSERT_TRUE(cancelling.PumpUntilLog(nullptr, InstallWait));
    ASSERT_TRUE(worker.Wait(InstallWait, false));
    // The last round is recognised by its total of 1: its cancel came too late or not at all. It
    // is not compared with the old store, since it has changed it.
    finished = cancelling.progress.back().total == 1;
    if (!finished) {
      ++cancelledRuns;
      EXPECT_EQ(before, StoreFiles()) << (const char*)worker.LastLog();
      EXPECT_EQ(-1, cancelling.progress.back().total);
    }
  }
  EXPECT_TRUE(finished);
  // At least three rounds must really have been cancelled. Without this check a run with hardly
  // any progress records would pass and prove little.
  EXPECT_GE(cancelledRuns, 3);
  // a whole run changes the store
  EXPECT_NE(before, StoreFiles());
}

TEST_F(HistoryInstall, TheWorkerAndTheMainThreadsStoreSessionShareTheFiles) {
  // a .dfx of every instrument with many days, installed while the main
  // thread keeps asking its store session for the same history
  std::string dfx(20, '\0');
  const int32_t magic = dayfiles::DfxMagic;
  memcpy(&dfx[0], &magic, 4);
  for (const CodeInfo& code : {shanghai[0], shanghai[1], shenzhen}) {
    // A block is a head with the marker -1, the code and the length of its data, here 200 records
    // of 30 bytes, and then the records. A .dfx record is shorter than the 40 bytes a day takes in
    // the store.
    dayfiles::DfxBlockHead head{};
    head.marker = -1;
    head.code = code;
    head.dataLength = 200 * 30;
    dfx.append(reinterpret_cast<const char*>(&head), sizeof head);
    for (int i = 0; i < 200; ++i) {
      // The dates are counted up as plain numbers from 20230101 to 20230300 and do not follow the
      // calendar. What matters is that the 200 days are distinct and ascending.
      const dayfiles::DfxRecord record = dayfiles::ToDfxRecord(HistoryDay(20230101 + i, i));
      dfx.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
  }
  // The file ends with one more marker and a length of zero. The size is passed because the text
  // contains zero bytes, at which a plain append would stop.
  dfx.append("\xFF\xFF\xFF\xFF\0\0\0\0", 8);
  const CString path = Write("many.dfx", dfx);

  CQVDiskCommunication link;
  uint32_t handle = 0;
  siteconfig::ConnectInfo connect{};
  connect.window = platform::IdOf(sink.Window());
  // Open writes the session's handle through this id, so `handle` has to stay in place until the
  // id is released at the end.
  connect.handleSlot = platform::IdOf(&handle);
  ASSERT_EQ(1, link.Open(&connect));
  // The answers are posted to the sink's window as CommData and are collected in `others`, which
  // the loop below watches.
  link.Find(handle)->SetReceiver(sink.Window(), RegisteredMessage(MessageId::CommData));
  // 44 bytes are 20 of head and 24 of payload. The instrument is written twice, at 8 in the head
  // and at 32 in the payload.
  std::vector<uint8_t> ask(44, 0);
  ask[0] = 0x02;
  ask[1] = 0x04;
  memcpy(&ask[8], &shenzhen, 8);
  ask[16] = 3;     // 24 bytes of payload
  ask[20] = 1;     // one period
  ask[28] = 1;     // records asked for
  ask[30] = 0x10;  // day bars
  memcpy(&ask[32], &shenzhen, 8);
  // The command carries the id of the buffer and not a copy, so `ask` must not be resized or freed
  // before the id is released.
  const quotepackets::StoreCommand command{quotepackets::StoreAnswerRequest, 0, 0, 44, platform::IdOf(ask.data()), 1};

  InstallRequest request;
  request.flags = InstallFlags::FromPath;
  request.window = sink.Window();
  request.path = path;
  std::atomic<int> goOn{0};
  history::InstallWorker worker;
  ASSERT_TRUE(worker.Start(request, history::CollectInstallContext(), &goOn));
  // until the install has ended and the session has answered from what it wrote
  while (worker.Running() || sink.others.empty()) {
    link.Send(handle, &command, sizeof command);
    sink.Drain();
    if (!worker.Running() && sink.others.empty()) {
      link.Send(handle, &command, sizeof command);
      break;
    }
  }
  ASSERT_TRUE(worker.Wait(InstallWait, false));
  sink.Drain();
  EXPECT_FALSE(sink.others.empty()) << "the store session answered meanwhile";
  // All 200 days must have arrived, 8000 bytes, although the session was reading the same
  // instrument's file during the install.
  EXPECT_EQ(200u * 40, StoreDay("sznse", "001234").size()) << (const char*)worker.LastLog();
  // The session is closed before the ids are released, since it was given both of them and could
  // still look them up.
  link.Close(handle);
  platform::ReleaseId(ask.data());
  platform::ReleaseId(&handle);
}

}  // namespace
