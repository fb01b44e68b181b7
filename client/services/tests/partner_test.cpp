// The partner institution binding inside a client logged in to the
// simulated trading server: the modes' captions and edits, the checks, the
// binding and the change (2203 operations 1 and 3) and the refresh of the
// institution cache (operation 4) after success only.
#include "client/services/tests/AccountFixture.h"

#include "client/business/AcctQueryCache.h"
#include "client/services/AccountResource.h"
#include "client/services/ChangeThirdPartyInstDlg.h"

using accounttest::AccountWindows;
using shelltest::RequestField;

namespace {

// The script branches on the request's own oper_flag: a query with 4 gets the institution list,
// while a binding or a change gets the bare success code, so one text answers all three.
const char kInstitutions[] =
    "@code=00000000\nrsp_msg=操作成功\n@if req.oper_flag=4\n@list alm_result_info\n000100200300|Norvik代理\n@end\n"
    "@endif\n";
const char kPartnerRefused[] = "@code=HJ9999\nrsp_msg=机构不存在\n";

class PartnerWindow : public AccountWindows {
 protected:
  // The answer has to be scripted before the query runs. That query fills the cache and is itself
  // the first operation 4 request, which is why the binding test counts one before any refresh.
  void SetUp() override {
    Start();
    m_server.Answer("2203", kInstitutions);
    CAcctQueryCache::GetInstance().QueryThirdPartyInsts();
  }
  // Runs the window in the mode with `body` once it is up; its result.
  int RunPartner(int mode, const std::function<void(CChangeThirdPartyInstDlg&)>& body) {
    bool ran = false;
    int idles = 0;
    platform::test::SetModalHandler([&](HWND m) {
      auto* dialog = dynamic_cast<CChangeThirdPartyInstDlg*>(CWnd::FromHandlePermanent(m));
      if (!dialog) return;
      // The flag is set before the body runs, so a call of the handler from inside the body cannot
      // start it again. A window still up after 50 more calls is ended with IDABORT, which the
      // tests see as a wrong result instead of a hang.
      if (!ran) {
        ran = true;
        body(*dialog);
      } else if (++idles == 50) {
        ::EndDialog(m, IDABORT);
      }
    });
    // A timer without a window posts to the thread's queue, which keeps the modal loop turning
    // when no input arrives.
    const UINT_PTR tick = SetTimer(nullptr, 0, 20, nullptr);
    const int result = RunChangeThirdPartyInst(mode);
    KillTimer(nullptr, tick);
    // The handler holds references to this function's locals and must be gone before they are.
    platform::test::SetModalHandler({});
    EXPECT_TRUE(ran);
    return result;
  }
};

TEST_F(PartnerWindow, BindingChecksTheCodeThenSendsItAndRefreshesTheCache) {
  const int result = RunPartner(CChangeThirdPartyInstDlg::kBind, [&](CChangeThirdPartyInstDlg& w) {
    EXPECT_EQ(platform::test::Text(w.m_hWnd), "第三方机构绑定");
    EXPECT_EQ(Text(&w, IDC_BP_BIND), "绑定");
    EXPECT_EQ(Text(&w, IDC_BP_CURRENT), "");
    EXPECT_FALSE(Enabled(&w, IDC_BP_CURRENT));
    Click(&w, IDC_BP_BIND);
    EXPECT_EQ(LastBox(), "新第三方机构不能为空");
    // Digits only, twelve at most.
    Type(&w, IDC_BP_NEW, "12a345678901234");
    // The letter drops out, and of the fourteen digits left the first twelve stay.
    EXPECT_EQ(Text(&w, IDC_BP_NEW), "123456789012");
    m_server.Answer("2203", std::string(kPartnerRefused));
    Click(&w, IDC_BP_BIND);
    EXPECT_EQ(Sent("2203", 1).size(), 1u);
    EXPECT_TRUE(::IsWindow(w.m_hWnd)) << "a refusal keeps the window";
    EXPECT_EQ(Sent("2203", 4).size(), 1u) << "no refresh after a refusal";
    m_server.Answer("2203", kInstitutions);
    Click(&w, IDC_BP_BIND);
  });
  EXPECT_EQ(result, IDOK);
  const auto binds = Sent("2203", 1);
  ASSERT_EQ(binds.size(), 2u);
  // The second click sends the code that the refusal left in the edit.
  EXPECT_EQ(RequestField(binds[1], "mid_branch_id"), "123456789012");
  EXPECT_EQ(RequestField(binds[1], "acct_no"), CAppContext::Instance().GetUserId());
  EXPECT_EQ(RequestField(binds[1], "member_id"), CAppContext::Instance().GetSessionText());
  EXPECT_EQ(LastBox(), "第三方机构绑定成功");
  EXPECT_EQ(Sent("2203", 4).size(), 2u) << "the cache refreshed once after success";
}

TEST_F(PartnerWindow, AChangeRefusesTheCurrentCode) {
  const int result = RunPartner(CChangeThirdPartyInstDlg::kChange, [&](CChangeThirdPartyInstDlg& w) {
    EXPECT_EQ(platform::test::Text(w.m_hWnd), "第三方机构变更");
    EXPECT_EQ(Text(&w, IDC_BP_BIND), "变更");
    // The code comes from the list that SetUp loaded into the cache.
    EXPECT_EQ(Text(&w, IDC_BP_CURRENT), "000100200300");
    EXPECT_TRUE(Enabled(&w, IDC_BP_CURRENT));
    Type(&w, IDC_BP_NEW, "000100200300");
    Click(&w, IDC_BP_BIND);
    EXPECT_EQ(LastBox(), "新第三方机构不能与原三方机构相同");
    EXPECT_TRUE(Sent("2203", 3).empty());
    // Only the last digit differs from the current code, which is enough to pass the check.
    w.SetDlgItemText(IDC_BP_NEW, "000100200301");
    Click(&w, IDC_BP_BIND);
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(Sent("2203", 3).size(), 1u);
  EXPECT_EQ(RequestField(Sent("2203", 3)[0], "mid_branch_id"), "000100200301");
  EXPECT_EQ(LastBox(), "第三方机构变更成功");
}

}  // namespace
