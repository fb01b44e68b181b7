// The program's formula files read into a formula table: the plain archive
// and the compressed blob, a file that ends early, a damaged blob, another
// version, and a formula the table holds already.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "formulary/engine/Expression.h"
#include "formulary/engine/FormulaMaps.h"
#include "formulary/engine/ValueNodes.h"
#include "platform/paths.h"
#include "quotation/chart/FormulaFiles.h"
#include "quotation/chart/tests/formula_files.h"
#include "quotation/chart/tests/support.h"

namespace {

CExpression* Formula(CMapVariabile& table, const char* name) {
  CValue* value = nullptr;
  if (!LookupExpression(&table, name, KIND_TECHNICAL, value)) return nullptr;
  CExpValue* formula = AsFormulaValue(value);
  return formula ? formula->GetExpression() : nullptr;
}

const std::vector<std::pair<std::string, std::string>> Two = {
    {"MYTEXT", "DRAWTEXT(C>O, H, '涨');"},
    {"MYDOTS", "D:MA(C,5),POINTDOT;"},
};

}  // namespace

TEST(FormulaFiles, TheFormulasOfAPlainOrPackedTreeFileEnterTheTable) {
  for (bool packed : {false, true}) {
    CMapVariabile table;
    const std::string image = TechnicalTreeImage(Two, packed);
    EXPECT_EQ(packed, image.compare(0, 28, "!@#$%^&*()QWAZXSDDCFVGH-1971") == 0);
    EXPECT_EQ(2, ReadFormulaFileImage(image, &table)) << packed;
    ASSERT_TRUE(Formula(table, "MYTEXT")) << packed;
    ASSERT_TRUE(Formula(table, "MYDOTS")) << packed;
    EXPECT_GT(Formula(table, "MYDOTS")->GetText().Find("POINTDOT"), 0);
    EXPECT_EQ(Formula(table, "MYTEXT")->m_cKind, KIND_TECHNICAL);
    ClearMap(&table, FALSE);
  }
}

TEST(FormulaFiles, DamagedFilesKeepWhatWasReadAndRefuseTheRest) {
  CMapVariabile table;
  const std::string plain = TechnicalTreeImage(Two, false);
  // cut inside the second formula: the first is kept
  const size_t second = plain.find("MYDOTS");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(1, ReadFormulaFileImage(plain.substr(0, second + 3), &table));
  EXPECT_TRUE(Formula(table, "MYTEXT"));
  EXPECT_FALSE(Formula(table, "MYDOTS"));
  // another version of the header, an empty file
  std::string other = plain;
  other[4] ^= 1;
  EXPECT_EQ(0, ReadFormulaFileImage(other, &table));
  EXPECT_EQ(0, ReadFormulaFileImage(std::string(), &table));
  // a blob whose stream is damaged, or that claims more than it holds
  std::string packed = TechnicalTreeImage(Two, true);
  std::string broken = packed;
  broken[280] ^= 0x55;
  EXPECT_EQ(0, ReadFormulaFileImage(broken, &table));
  std::string claims = packed;
  const int32_t huge = 0x7FFFFFFF;
  memcpy(&claims[260], &huge, sizeof huge);
  EXPECT_EQ(0, ReadFormulaFileImage(claims, &table));
  memcpy(&claims[264], &huge, sizeof huge);
  EXPECT_EQ(0, ReadFormulaFileImage(claims, &table));
  EXPECT_EQ(1, table.GetCount());
  ClearMap(&table, FALSE);
}

// The files are read from a folder; a formula the table holds keeps its
// value and takes the file's text.
TEST(FormulaFiles, TheKindTreeFilesOfTheFolderFillTheTableAndKeepItsValues) {
  ChartTestFolder folder;
  // the file names as the file system has them
  WriteFileBytes(platform::NativePath(folder.Windows("Setting/技术指标.exp")), TechnicalTreeImage(Two, true));
  WriteFileBytes(platform::NativePath(folder.Windows("Setting/五彩Ｋ线.exp")), "not a formula file");
  CMapVariabile table;
  auto* held = new CExpression;
  held->SetName("MYTEXT");
  held->m_cKind = KIND_TECHNICAL;
  held->SetText("X:C;");
  ClearErrors();
  auto* value = new CExpValue(held);
  ASSERT_TRUE(AddExpression(&table, "MYTEXT", value));
  EXPECT_EQ(0, LoadFormulaFiles(nullptr, folder.Windows("Setting/")));
  EXPECT_EQ(1, LoadFormulaFiles(&table, folder.Windows("Setting/")));
  CValue* found = nullptr;
  ASSERT_TRUE(LookupExpression(&table, "MYTEXT", KIND_TECHNICAL, found));
  EXPECT_EQ(found, value);
  EXPECT_EQ(Formula(table, "MYTEXT")->GetText().Find("DRAWTEXT"), 0);
  EXPECT_TRUE(Formula(table, "MYDOTS"));
  ClearMap(&table, FALSE);
}
