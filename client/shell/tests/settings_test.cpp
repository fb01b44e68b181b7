// The enciphered server list, the protected store and the proxy settings in
// [Proxy] of config_user.ini, and the communication settings dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "client/foundation/ConfigMgr.h"
#include "client/shell/CommSettings.h"
#include "client/foundation/MessageBoxSeam.h"
#include "client/shell/ProtectedStore.h"
#include "client/shell/ServerList.h"
#include "client/shell/ShellResource.h"
#include "platform/user_test.h"
#include "support.h"

using namespace testsupport;
using shelltest::Has;

namespace {

// Exercises how connection settings are kept: enciphered text for the server list, a per-user
// store for secrets, the proxy record that combines an ini file with that store, and the dialog
// that edits the record. The first four tests call the functions directly, with the store and
// proxy tests working in temporary directories. The dialog test drives a real modal loop and reads
// the result back through ReadProxySettings. It also uses process-wide state, namely the
// configuration singleton, the modal handler and the message box answers, so it resets the latter
// two itself.
TEST(ServerList, RoundTripsAndRefusesWhatDoesNotFit) {
  const std::string list = "127.0.0.1:7001";
  const std::string text = EncipherServerList(list, kDefaultServerListKey);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(0, 8), "00000014");
  std::string plain;
  ASSERT_TRUE(DecipherServerList(text, kDefaultServerListKey, plain));
  EXPECT_EQ(plain, list);
  EXPECT_EQ(ServerListKey(""), "TRIM_QO_DV_LAB") << "the delivered key is the default";
  EXPECT_EQ(ServerListKey("OTHERKEY"), "OTHERKEY");

  struct {
    const char* name;
    std::string text;
  } refused[] = {
      {"not a container", "hello"},
      {"length prefix beyond the blocks", "00009999" + text.substr(8)},
      {"length prefix beyond the work buffer", "99999999" + std::string(2100, 'a')},
      {"text that does not fit the work buffer", "00000008" + std::string(kServerListBufferSize, '0')},
      {"empty", ""},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    // Filled beforehand so that the emptiness check proves the call cleared the output, not merely
    // that it left it alone.
    plain = "left over";
    EXPECT_FALSE(DecipherServerList(row.text, kDefaultServerListKey, plain));
    EXPECT_TRUE(plain.empty()) << "nothing of a failed deciphering is used";
  }
  // The largest list that fits still round-trips; one more byte does not.
  const size_t maxPlain = (kServerListBufferSize - 1 - 8) / 16 * 8;
  // Eight plain bytes take sixteen characters of text, after an eight-character prefix and with
  // one byte of the buffer held back. A buffer of 100, for example, would leave 91, so five whole
  // blocks and 40 plain bytes; a 41st byte would need a sixth block.
  EXPECT_FALSE(EncipherServerList(std::string(maxPlain, 'x'), kDefaultServerListKey).empty());
  EXPECT_TRUE(EncipherServerList(std::string(maxPlain + 1, 'x'), kDefaultServerListKey).empty());
}

// Gives only the permission bits. A file that cannot be examined yields 0, so a comparison with
// 0600 fails for it as well.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(ProtectedStore, KeepsValuesEncipheredForTheUserAlone) {
  TempDir dir;
  CProtectedStore store(dir.Path());
  std::string value;
  EXPECT_FALSE(store.Load("a", value)) << "an empty store";
  ASSERT_TRUE(store.Store("a", "px-secret"));
  ASSERT_TRUE(store.Store("b", "other"));
  EXPECT_EQ(ModeOf(store.DataPath()), 0600u);
  EXPECT_EQ(ModeOf(store.KeyPath()), 0600u);
  EXPECT_FALSE(Has(ReadFile(store.DataPath()), "px-secret")) << "no value in the clear";
  // A second object on the same directory has to find both key and data on disk, so the value
  // cannot come from memory of the first.
  ASSERT_TRUE(CProtectedStore(dir.Path()).Load("a", value));
  EXPECT_EQ(value, "px-secret");
  ASSERT_TRUE(store.Store("a", ""));
  EXPECT_FALSE(store.Load("a", value)) << "an empty value forgets the name";
  EXPECT_TRUE(store.Load("b", value));

  // A key others may read, or a damaged entry, is not trusted.
  chmod(store.KeyPath().c_str(), 0644);
  EXPECT_FALSE(store.Load("b", value));
  EXPECT_FALSE(store.Store("c", "x")) << "nor replaced behind the user's back";
  // The key's mode is put back first, so that the next refusal can only come from the damaged
  // data.
  chmod(store.KeyPath().c_str(), 0600);
  std::string data = ReadFile(store.DataPath());
  // Picks a digit that differs from the present one, so the content surely changes while its
  // length stays the same. Only "b" is left to be hit, since "a" was forgotten and "c" was
  // refused.
  data[data.size() - 2] = data[data.size() - 2] == '0' ? '1' : '0';
  WriteFile(store.DataPath(), data);
  // Sets the mode again after the rewrite, so that file permissions cannot be the reason for the
  // refusal.
  chmod(store.DataPath().c_str(), 0600);
  EXPECT_FALSE(store.Load("b", value));
}

TEST(ProxySettings, RoundTripWithoutAClearPassword) {
  TempDir dir;
  const std::string ini = dir.File("config_user.ini");
  // Neither the ini file nor a store exists yet, so this reads the defaults.
  const ProxySettings defaults = ReadProxySettings(ini, dir.Path());
  EXPECT_EQ(defaults.net_agent, "1");
  EXPECT_EQ(defaults.proxy_type, "0");
  EXPECT_EQ(defaults.proxy_port, "");
  EXPECT_FALSE(defaults.proxy_ie);

  ProxySettings s;
  s.net_agent = "3";
  s.proxy_type = "3";
  s.proxy_ip = "127.0.0.1";
  s.proxy_port = "1080";
  s.proxy_user = "trader";
  s.proxy_password = "px-pass";
  s.proxy_ie = true;
  ASSERT_TRUE(WriteProxySettings(s, ini, dir.Path()));
  const std::string file = ReadFile(ini);
  EXPECT_FALSE(Has(file, "px-pass")) << file;
  EXPECT_TRUE(Has(file, "proxy_ie=1")) << file;
  EXPECT_TRUE(Has(file, "proxy_password=")) << "all seven keys are written";
  // The password is absent from the ini file, as checked above, so getting it back shows that the
  // read consults the store in the same directory.
  const ProxySettings back = ReadProxySettings(ini, dir.Path());
  EXPECT_EQ(back.net_agent, "3");
  EXPECT_EQ(back.proxy_type, "3");
  EXPECT_EQ(back.proxy_ip, "127.0.0.1");
  EXPECT_EQ(back.proxy_port, "1080");
  EXPECT_EQ(back.proxy_user, "trader");
  EXPECT_EQ(back.proxy_password, "px-pass");
  EXPECT_TRUE(back.proxy_ie);

  // A clear password of an older client is read, and the next write moves
  // it into the store.
  TempDir legacy;
  const std::string old = legacy.File("config_user.ini");
  WriteFile(old, "[Proxy]\nproxy_type=1\nproxy_ip=10.0.0.1\nproxy_port=8080\nproxy_password=old-clear\n");
  ProxySettings read = ReadProxySettings(old, legacy.Path());
  EXPECT_EQ(read.proxy_password, "old-clear");
  ASSERT_TRUE(WriteProxySettings(read, old, legacy.Path()));
  EXPECT_FALSE(Has(ReadFile(old), "old-clear"));
  EXPECT_EQ(ReadProxySettings(old, legacy.Path()).proxy_password, "old-clear");
}

TEST(ProxySettings, BrowserProxyText) {
  struct {
    const char* text;
    bool ok;
    const char* host;
    int port;
  } rows[] = {
      {"proxy.local:3128", true, "proxy.local", 3128},
      {"http://127.0.0.1:8080/", true, "127.0.0.1", 8080},
      {"http=a:1;https=b:2", false, "", 0},
      {"a:1 b:2", false, "", 0},
      {"nohost", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // Marker values that no row expects, so a refused text that still wrote the host would show.
    std::string host = "kept";
    int port = -1;
    EXPECT_EQ(ParseBrowserProxy(row.text, host, port), row.ok);
    if (row.ok) {
      EXPECT_EQ(host, row.host);
      EXPECT_EQ(port, row.port);
    } else {
      EXPECT_EQ(host, "kept") << "nothing is filled";
    }
  }
}

// The dialog: "关闭" writes nothing; a proxy type without an address is
// refused; a save after the confirmation writes the record.
TEST(CommSettingDialog, SavesOnlyConfirmedCompleteSettings) {
  shelltest::ClientFolder folder("127.0.0.1:1");
  const std::string ini = CConfigMgr::Instance().GetUserIniPath();
  MessageBoxStandIn::Reset();
  using platform::test::FindControl;
  // Runs one dialog from opening to closing and returns its DoModal result. The handler is
  // installed beforehand because DoModal does not return until the dialog ends, so the action must
  // run from inside the modal loop.
  auto run = [&](std::function<void(HWND)> act) {
    CCommSettingDlg dialog(nullptr);
    bool done = false;
    platform::test::SetModalHandler([&](HWND modal) {
      if (done || modal != dialog.GetSafeHwnd()) return;
      // Set before the action, because the action may open a message box or otherwise bring the
      // handler back in; it must run once only.
      done = true;
      act(modal);
    });
    const int result = static_cast<int>(dialog.DoModal());
    // The handler refers to locals of this call, so it is removed before they go out of scope.
    platform::test::SetModalHandler({});
    return result;
  };
  auto select = [](HWND dialog, int id, int index) {
    SendMessage(FindControl(dialog, id), CB_SETCURSEL, index, 0);
    // CB_SETCURSEL does not notify the parent, so the selection change a user would cause is sent
    // by hand; without it the dialog would not learn of the new type.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(FindControl(dialog, id)));
  };

  EXPECT_EQ(run([](HWND d) { platform::test::Click(FindControl(d, IDCANCEL)); }), IDCANCEL);
  EXPECT_TRUE(ReadFile(folder.File("config_user.ini")).empty()) << "closing writes nothing";

  MessageBoxStandIn::SetAnswer(IDOK);
  EXPECT_EQ(run([&](HWND d) {
              // The port is empty in the default settings, yet the dialog shows it as 0.
              EXPECT_EQ(platform::test::Text(FindControl(d, IDC_COMM_PORT)), "0");
              EXPECT_FALSE(IsWindowEnabled(FindControl(d, IDC_COMM_ADDRESS))) << "no proxy: edits off";
              select(d, IDC_COMM_TYPE, 1);
              EXPECT_TRUE(IsWindowEnabled(FindControl(d, IDC_COMM_ADDRESS)));
              // The first OK comes with a type but no address and must leave the dialog open,
              // since the same window is then filled in and confirmed by the second OK.
              platform::test::Click(FindControl(d, IDOK));
              EXPECT_EQ(MessageBoxStandIn::LastText(), "地址不能为空");
              SetWindowText(FindControl(d, IDC_COMM_ADDRESS), "127.0.0.1");
              SetWindowText(FindControl(d, IDC_COMM_PORT), "3128");
              SetWindowText(FindControl(d, IDC_COMM_PASSWORD), "dlg-pass");
              platform::test::Click(FindControl(d, IDOK));
            }),
            IDOK);
  EXPECT_EQ(MessageBoxStandIn::LastText(), "确认修改通讯设置?");
  const ProxySettings saved = ReadProxySettings();
  EXPECT_EQ(saved.proxy_type, "1");
  EXPECT_EQ(saved.proxy_ip, "127.0.0.1");
  EXPECT_EQ(saved.proxy_port, "3128");
  EXPECT_EQ(saved.proxy_password, "dlg-pass");
  EXPECT_FALSE(Has(ReadFile(ini), "dlg-pass"));

  // A refused confirmation changes nothing.
  MessageBoxStandIn::SetAnswer(IDCANCEL);
  run([&](HWND d) {
    SetWindowText(FindControl(d, IDC_COMM_ADDRESS), "10.1.1.1");
    platform::test::Click(FindControl(d, IDOK));
    // Closes the dialog after the refused save, so that DoModal returns.
    platform::test::Click(FindControl(d, IDCANCEL));
  });
  EXPECT_EQ(ReadProxySettings().proxy_ip, "127.0.0.1");
  MessageBoxStandIn::Reset();
}

}  // namespace
