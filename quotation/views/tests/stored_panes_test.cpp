// The panes a page file's leaves read their stored data back into: each
// index display's own pane, whose data holds its indices after the pane's
// part, and a plain pane for the star field and the Gann views, which store
// only that part.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

#include "quotation/chart/PaneFactory.h"
#include "quotation/trend/IndexPanes.h"
#include "quotation/views/PageFile.h"
#include "quotation/views/ViewCutPage.h"

namespace {

std::string WriteStored(std::vector<PageFileNode>& views) {
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    WritePageViews(archive, views);
    archive.Close();
  }
  std::string out(static_cast<size_t>(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(&out[0], static_cast<UINT>(out.size()));
  return out;
}

bool ReadStored(const std::string& bytes, std::vector<PageFileNode>& views) {
  CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<UINT>(bytes.size()));
  CArchive archive(&file, CArchive::load);
  return ReadPageViews(archive, views);
}

// A page file of one leaf of the display kind whose active pane is `pane`.
std::string LeafFile(int32_t kind, std::unique_ptr<CCutBase> pane) {
  std::vector<PageFileNode> views(1);
  views[0].request.kind = kind;
  views[0].hostedClass = "CViewCutPage";
  views[0].activePane = std::move(pane);
  return WriteStored(views);
}

}  // namespace

TEST(StoredPanes, EachIndexDisplayReadsItsOwnPanesDataAndTheRestAPlainPanes) {
  RegisterIndexPanes();
  struct Case {
    int32_t kind;
    PaneClass paneClass;  // the pane that wrote the data
  };
  const Case cases[] = {
      {24, PaneClass::MultiIndex},  {33, PaneClass::MultiIndex}, {34, PaneClass::TwoIndex},
      {21, PaneClass::IndexADLBBI}, {18, PaneClass::IndexTrend},
  };
  for (const Case& c : cases) {
    PaneRequest request;
    request.kind = c.kind;
    std::unique_ptr<CCutBase> pane(CreatePane(c.paneClass, request));
    ASSERT_TRUE(pane) << c.kind;
    const std::string file = LeafFile(c.kind, std::move(pane));

    SetPaneMaker(nullptr);
    std::vector<PageFileNode> plain(1);
    EXPECT_FALSE(ReadStored(file, plain) && WriteStored(plain) == file)
        << c.kind << ": a plain pane reads only the pane's part and takes the indices for what follows";

    SetPaneMaker(&MakeStoredPane);
    std::vector<PageFileNode> back(1);
    ASSERT_TRUE(ReadStored(file, back)) << c.kind;
    ASSERT_TRUE(back[0].activePane) << c.kind;
    std::unique_ptr<CCutBase> expected(CreatePane(c.paneClass, request));
    EXPECT_TRUE(typeid(*expected) == typeid(*back[0].activePane)) << c.kind;
    EXPECT_EQ(file, WriteStored(back)) << c.kind << ": written again byte for byte";
  }
  // the star field (114) and the Gann views (116) store the pane's part only
  for (const int32_t kind : {114, 116}) {
    const std::string file = LeafFile(kind, std::make_unique<CCutBase>(RECT{3, 4, 500, 600}));
    std::vector<PageFileNode> back(1);
    ASSERT_TRUE(ReadStored(file, back)) << kind;
    RECT rect;
    back[0].activePane->GetObjectRect(rect);
    EXPECT_EQ(600, rect.bottom) << kind;
    EXPECT_EQ(file, WriteStored(back)) << kind;
  }
  SetPaneMaker(nullptr);
  for (PaneClass paneClass :
       {PaneClass::MultiIndex, PaneClass::TwoIndex, PaneClass::IndexADLBBI, PaneClass::IndexTrend})
    RegisterPaneFactory(paneClass, nullptr);
}
