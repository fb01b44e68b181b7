// The external program entries of the profile and the registry values of
// the main window.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "quotation/foundation/helpers/SystemPaths.h"
#include "quotation/tools/ProgramEntries.h"
#include "support.h"

namespace {

void WriteEntry(UINT id, const char* value) {
  CString key;
  key.Format("%u", id);
  ::WritePrivateProfileStringA(ExternalProgramsSection, key, value, GetSystemPath(FolderKind::Setting) + "Orionel.ini");
}

std::string RegistryText(const char* name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, WindowRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char text[600] = {};
  DWORD size = sizeof text - 1, type = 0;
  const LONG read = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  ::RegCloseKey(key);
  return read == ERROR_SUCCESS ? std::string(text, size) : "(none)";
}

}  // namespace

// Two parts give the name and the path with the defaults around them; six
// parts with the flag 0x2 are read but stay out of the menu; an entry of
// path "无" cannot run.
TEST(ExternalPrograms, EntriesAreReadWithTheirDefaultsAndHiddenOnesStayOutOfTheMenu) {
  tooltest::ProgramFolder folder;
  WriteEntry(28902, "记事本;C:/tools/np.exe");
  WriteEntry(28903, "隐藏;C:\\x.exe;-a;1;C:\\;50");
  WriteEntry(28904, "空;无");
  WriteEntry(28905, "一段");
  WriteEntry(28912, "最后;C:\\y.exe");
  ExternalProgramEntry two;
  EXPECT_EQ("记事本", std::string(ReadExternalProgram(28902, &two)));
  EXPECT_EQ("C:/tools/np.exe", std::string(two.path));
  EXPECT_EQ("无", std::string(two.parameters));
  EXPECT_EQ("无", std::string(two.number));
  EXPECT_EQ("", std::string(two.folder));
  EXPECT_TRUE(two.IsRunnable());
  ExternalProgramEntry six;
  ReadExternalProgram(28903, &six);
  EXPECT_EQ(50u, six.flags);
  EXPECT_EQ("C:\\", std::string(six.folder));
  ExternalProgramEntry none;
  ReadExternalProgram(28904, &none);
  EXPECT_FALSE(none.IsRunnable());
  EXPECT_EQ("", std::string(ReadExternalProgram(28905, nullptr)));
  EXPECT_EQ("", std::string(ReadExternalProgram(28901, nullptr)));
  ExternalProgramEntry defaults;
  defaults.folder.Empty();
  defaults.path = "D:/a/b.exe";
  defaults.ApplyDefaults();
  EXPECT_EQ("D:\\a\\", std::string(defaults.folder));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_EQ(2, AppendExternalProgramMenu(&menu)) << "the hidden one and 28912 are not offered";
  EXPECT_EQ(28902u, menu.GetMenuItemID(0));
  EXPECT_EQ(28904u, menu.GetMenuItemID(1));
}

// The first write makes the key; an empty title writes only the handle and
// the module; the title is framed by the application's.
TEST(WindowRegistry, TheMainWindowIsPublishedUnderTheProgramsKey) {
  EXPECT_EQ(0, WriteWindowRegistry(""));
  EXPECT_NE("(none)", RegistryText("Handle"));
  EXPECT_NE("(none)", RegistryText("Name"));
  EXPECT_EQ(1, WriteWindowRegistry("黄金报价"));
  const std::string title = RegistryText("Title");
  EXPECT_NE(std::string::npos, title.find(" - [黄金报价]")) << title;
  EXPECT_EQ(RegistryText("Name") + " - [黄金报价]", title) << "without a title string the module path stands in";
}
