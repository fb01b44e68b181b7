// The finance statement install: a "hisfinance.dat" file split into one
// file per instrument, with the update-stamp rules, and a cancel or a
// failure that keeps the data installed before.
#include <gtest/gtest.h>

#include <cstring>

#include "quotation/datalink/FinanceInstall.h"
#include "quotation/datalink/tests/support.h"
#include "quotation/foundation/helpers/SystemPaths.h"

using finance::FinanceStatementRecord;

namespace {

// The copy is bounded by the size of the code field, so a code that fills it has no closing zero.
// The other values stay zero, and `value` alone decides whether the record counts as empty.
FinanceStatementRecord Record(const char* code, int32_t key, int32_t stamp, float value = 1.5f) {
  FinanceStatementRecord record{};
  memcpy(record.code, code, strnlen(code, sizeof record.code));
  record.reportKey = key;
  record.stamp = stamp;
  record.values[7] = value;
  return record;
}

// The install source from its layout: a 20-byte head (type at 0, version at
// 12), the records, and `tail` bytes of a torn record.
std::string SourceFile(const std::vector<FinanceStatementRecord>& records, int32_t type = 20040401, int32_t version = 2,
                       size_t tail = 0) {
  // The head is zero but for the two numbers the installer checks, so a test can spoil one of them
  // and leave the other right.
  std::string bytes(20, '\0');
  memcpy(&bytes[0], &type, 4);
  memcpy(&bytes[12], &version, 4);
  for (const FinanceStatementRecord& record : records)
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  bytes.append(tail, '\x55');
  return bytes;
}

// The expected content of an instrument's file: its records back to back, without the head of the
// source.
std::string Bytes(const std::vector<FinanceStatementRecord>& records) {
  std::string bytes;
  for (const FinanceStatementRecord& record : records)
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  return bytes;
}

class FinanceInstall : public ::testing::Test {
 protected:
  // The source is written anew for each call, while the finance folder and the profile stay
  // between calls, so a test can install twice and look at what the second run did to the first. A
  // null `goOn` means the run cannot be cancelled.
  CString Install(const std::string& source, std::atomic<int>* goOn = nullptr) {
    WriteFileBytes(folder.Native("hisfinance.dat"), source);
    finance::CFinanceStatmentFile installer(FinanceFolder(), Profile());
    return installer.Install(folder.Windows() + "hisfinance.dat", install::ProgressChannel(nullptr, goOn));
  }
  CString FinanceFolder() const { return folder.Windows() + "FinancialData\\"; }
  CString Profile() const { return folder.Windows() + "Orionel.ini"; }
  std::string Instrument(const char* code) {
    return ReadFileBytes(folder.Native(std::string("FinancialData/") + code + ".dat"));
  }
  // -1 stands for a stamp that was not written, which no record in these tests uses.
  int Stamp() { return GetPrivateProfileInt("LastUpdated", "hisfinance.dat", -1, Profile()); }
  TestProgramFolder folder;
};

TEST_F(FinanceInstall, RecordSizeAndHeadAreChecked) {
  // Records are copied to and from files as raw bytes, so a change in the size of the struct would
  // shift every record after the first.
  EXPECT_EQ(486u, sizeof(FinanceStatementRecord));
  const struct {
    const char* what;
    std::string source;
    const char* result;
  } cases[] = {
      {"wrong type", SourceFile({Record("600000", 1, 1)}, 20040402, 2),
       "试图安装错误类型(或版本)的数据文件,\t\t\t\t\t\t\t\t  失败!\r\n文件类型:20040402 版本:2"},
      {"wrong version", SourceFile({Record("600000", 1, 1)}, 20040401, 3),
       "试图安装错误类型(或版本)的数据文件,\t\t\t\t\t\t\t\t  失败!\r\n文件类型:20040401 版本:3"},
      {"a short record only", SourceFile({}, 20040401, 2, 485), "试图安装没有数据的文件,失败!"},
  };
  // A refused source must leave no trace: the head is checked, and one whole record must be found,
  // before the finance folder is made. The last case has 485 bytes after the head, one short of a
  // record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(c.result, Install(c.source));
    EXPECT_FALSE(PathExists(FinanceFolder()));
  }
  finance::CFinanceStatmentFile installer(FinanceFolder(), Profile());
  EXPECT_STREQ("无法打开指定的文件，请确定文件是否存在或是否有足够的访问权限！",
               installer.Install(folder.Windows() + "none.dat", install::ProgressChannel()));
}

TEST_F(FinanceInstall, StampsDecideWhichRecordOfAReportStays) {
  // For 600000 the later stamp 7 replaces 5 under the same report key. For 000001 the older 5
  // comes second and is skipped. The record with 0.0004 as its largest value counts as empty, and
  // the last one has no code.
  const FinanceStatementRecord a5 = Record("600000", 1, 5, 1), a7 = Record("600000", 1, 7, 2);
  const FinanceStatementRecord b7 = Record("000001", 1, 7, 3), b5 = Record("000001", 1, 5, 4);
  const FinanceStatementRecord c1 = Record("600001", 1, 3), c2 = Record("600001", 2, 4), c3 = Record("600001", 1, 9);
  const FinanceStatementRecord empty = Record("600002", 1, 99, 0.0004f), noCode = Record("", 1, 99);
  // Six records are counted, a5, a7, b7, c1, c2 and c3, but five are stored, since a7 takes the
  // place of a5. The torn 485 bytes at the end do not spoil the install.
  const CString result = Install(SourceFile({a5, a7, b7, b5, c1, c2, c3, empty, noCode}, 20040401, 2, 485));
  // the count leaves out the skipped ones (b5, the empty and the nameless record)
  EXPECT_STREQ("成功安装了6个数据,请到" + FinanceFolder() + "查看安装结果", result);
  EXPECT_EQ(Bytes({a7}), Instrument("600000"));
  EXPECT_EQ(Bytes({b7}), Instrument("000001"));
  // only the last stored record is compared: keys 1, 2, 1 make three records
  EXPECT_EQ(Bytes({c1, c2, c3}), Instrument("600001"));
  EXPECT_FALSE(PathExists(FinanceFolder() + "600002.dat"));
  // The stamp is that of c3. The two skipped records carry 99, which must not reach the profile.
  EXPECT_EQ(9, Stamp());
}

TEST_F(FinanceInstall, ACancelOrAFailureKeepsTheDataThatWasThere) {
  ASSERT_STREQ("成功安装了1个数据,请到" + FinanceFolder() + "查看安装结果",
               Install(SourceFile({Record("600000", 1, 3)})));
  const std::string before = Instrument("600000");
  // A flag that is 0 from the start cancels the run before it installs anything. Data, folder and
  // stamp are checked together, because a new stamp beside old data would misstate what is
  // installed.
  std::atomic<int> goOn{0};
  EXPECT_STREQ("被用户强制终止, 没有安装任何数据!", Install(SourceFile({Record("600009", 1, 8)}), &goOn));
  EXPECT_EQ(before, Instrument("600000"));
  EXPECT_FALSE(PathExists(FinanceFolder() + "600009.dat"));
  EXPECT_EQ(3, Stamp());
  // the install folder cannot be made: a file stands where it goes
  WriteFileBytes(folder.Native("FinancialData.install"), "x");
  // The new data is built in a folder of its own beside the live one, so a failure there comes
  // before the old files are touched.
  EXPECT_STREQ("安装失败！", Install(SourceFile({Record("600009", 1, 8)})));
  EXPECT_EQ(before, Instrument("600000"));
  EXPECT_EQ(3, Stamp());
}

TEST_F(FinanceInstall, ANewInstallReplacesTheOldFiles) {
  // 600000 is in the first source and not in the second. Its file must go, because an install
  // replaces the folder as a whole and does not merge into it.
  Install(SourceFile({Record("600000", 1, 3), Record("600001", 1, 3)}));
  ASSERT_STREQ("成功安装了1个数据,请到" + FinanceFolder() + "查看安装结果",
               Install(SourceFile({Record("600001", 2, 4)})));
  EXPECT_FALSE(PathExists(FinanceFolder() + "600000.dat"));
  EXPECT_EQ(Bytes({Record("600001", 2, 4)}), Instrument("600001"));
  EXPECT_EQ(4, Stamp());
}

}  // namespace
