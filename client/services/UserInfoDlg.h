#pragma once
// The customer account information page (command 1028): trading code, bank
// account, name, state, branch and the signed account's bank from 1020,
// and the bound card of another bank from K009 when one is bound. The page
// draws its rows itself, each value wrapped in its column.
#include <string>
#include <vector>

#include "client/controls/ScrollDlg.h"
#include "client/messages/MsgAccount.h"
#include "client/messages/MsgUserInfo.h"

constexpr int kUserInfoCommand = 1028;

class CUserInfoDlg : public CScrollDlg {
 public:
  static constexpr int kRowGap = 20;
  static constexpr int kBindExtraHeight = 80;

  struct Row {
    std::string label, value;
    CRect labelRect, valueRect;
  };

  CUserInfoDlg(CWnd* parent, bool hosted);
  BOOL Create(CWnd* parent);

  bool ShowsBoundCard() const { return m_cardInfo.bind_stat == "1"; }
  // The rows as drawn in a page of that rectangle.
  std::vector<Row> LayoutRows(CDC* dc, CRect page) const;
  void DrawContent(CDC* dc, CRect client) override;

 protected:
  BOOL OnInitDialog() override;
  void LoadTexts() override;

 private:
  RspUserInfo m_userInfo;
  RspQueryOpenCardInfo m_cardInfo;
  std::vector<std::string> m_labels;
};
