// SetControlColor: a copy takes the colours of the host's table and makes
// brushes of its own in exactly those colours; kind 1 keeps the host's
// table by reference.
#include <gtest/gtest.h>

#include "formulary/manager/FormularyState.h"
#include "formulary/manager/Formulary.h"
#include "formulary/manager/ManagerLists.h"

namespace {

// Each entry gets colours that no other entry has: for i = 3 the background is RGB(30, 23, 197)
// and the foreground RGB(252, 0, 3), so a copy that mixes up entries shows. The struct owns its
// brushes, so closing its scope ends them.
struct HostTable {
  ControlColorTable table;
  HostTable() {
    for (int i = 0; i < ControlColorEntryCount; ++i) {
      table.entries[i].background = RGB(10 * i, 20 + i, 200 - i);
      table.entries[i].foreground = RGB(255 - i, 0, i);
      table.entries[i].brush = ::CreateSolidBrush(table.entries[i].background);
    }
  }
  ~HostTable() {
    for (ControlColorEntry& entry : table.entries) ::DeleteObject(entry.brush);
  }
};

// Asks GDI for the colour and not the table. A deleted brush makes GetObject return 0, and the
// CLR_INVALID given then equals no RGB value.
COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH logical{};
  return ::GetObject(brush, sizeof logical, &logical) == sizeof logical ? logical.lbColor : CLR_INVALID;
}

class ControlColours : public ::testing::Test {
 protected:
  void TearDown() override {
    // Comes before the assignment below, which overwrites the state that holds the copy's brush
    // handles.
    ReleaseControlColours();
    Library() = FormularyLibrary();
  }
};

TEST_F(ControlColours, ACopyMakesEightBrushesOfTheTablesColoursThatOutliveTheHostsBrushes) {
  {
    HostTable host;
    SetControlColor(2, &host.table);
    const ControlColorTable& copy = Library().colourCopy;
    for (int i = 0; i < ControlColorEntryCount; ++i) {
      EXPECT_EQ(host.table.entries[i].background, copy.entries[i].background) << i;
      EXPECT_EQ(host.table.entries[i].foreground, copy.entries[i].foreground) << i;
      ASSERT_NE(nullptr, copy.entries[i].brush) << i;
      EXPECT_NE(host.table.entries[i].brush, copy.entries[i].brush) << i;
    }
    EXPECT_EQ(host.table.entries[0].background, ControlWindowColour());
  }
  // the host's brushes are gone; the copy's are the copy's
  const ControlColorTable& copy = Library().colourCopy;
  for (int i = 0; i < ControlColorEntryCount; ++i)
    EXPECT_EQ(copy.entries[i].background, BrushColour(copy.entries[i].brush)) << i;
  // The call without a table must leave the brushes of the earlier copy in place.
  SetControlColor(2, nullptr);
  EXPECT_NE(nullptr, Library().colourCopy.entries[0].brush) << "no table changes nothing";
}

TEST_F(ControlColours, KindOneKeepsTheHostsTableByReferenceAndTheCopyAsItWas) {
  HostTable first;
  SetControlColor(2, &first.table);
  const COLORREF copied = Library().colourCopy.entries[3].background;
  HostTable lent;
  SetControlColor(1, &lent.table);
  // Changed after the call, so that a stored reference and a stored copy give different answers:
  // entry 0 must read as changed, entry 3 of the copy as before.
  lent.table.entries[0].background = RGB(1, 2, 3);
  lent.table.entries[3].background = RGB(4, 5, 6);
  EXPECT_EQ(copied, Library().colourCopy.entries[3].background) << "only the reference is stored";
  EXPECT_EQ(&lent.table, Library().controlColours);
  EXPECT_EQ(RGB(1, 2, 3), ControlWindowColour()) << "the lent table is read as it is now";
  SetControlColor(1, nullptr);
  EXPECT_EQ(first.table.entries[0].background, ControlWindowColour()) << "back to the copy";
}

}  // namespace
