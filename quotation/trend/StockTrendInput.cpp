// The trend pane's keys, commands, cursor, tips, point readouts, times,
// range statistics and the paging timer.
#include <algorithm>

#include "platform/idtable.h"
#include "quotation/chart/ChartHelpers.h"
#include "quotation/chart/ChartView.h"
#include "quotation/foundation/stocks/StockManager.h"
#include "quotation/foundation/stocks/BourseInfo.h"
#include "quotation/trend/StockTrendPane.h"

namespace {
// Bounds the Down key alone: it stops adding days at MaximumPrevDays - 1, so at nine, while
// OnCommand accepts day commands up to DaysBase + 11.
constexpr int MaximumPrevDays = 10;

// The timer id is the pane's request key, so the pane is looked up by key and a key that resolves
// to nothing does no work. SetTimer repeats by itself; killing the timer first makes it fire once.
void CALLBACK PagingTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  if (auto* pane = static_cast<CCutStockTrend*>(platform::Resolve(static_cast<uint32_t>(id)))) pane->OnPagingTimer();
}

// The minutes of a time value as HHMM.
int ClockOf(const CTime& time) { return time.GetHour() * 100 + time.GetMinute(); }
}  // namespace

// The index is an absolute point index, not an offset. The cursor's height is taken from the price
// figure, so a cursor moved by key sits on the price line. An index outside the held points
// changes nothing.
void CCutStockTrend::MoveCursorBy(int index, CQVView* view) {
  if (index < 0 || index >= m_nCount) return;
  const int y = m_pTrendFigure->YOfValue(m_pPoints[index].lPrice);
  SetCursor(index, y, view);
}

// Answers 0 for a key it does not take, which lets HandleKey try OnKeyCommand; any other answer
// ends the handling. The figure last under the mouse is offered the key first.
int CCutStockTrend::OnKey(UINT key, bool ctrl, bool shift, CQVView* view) {
  if (m_pMouseFigure && m_pMouseFigure->OnKeyDown(key, 1, 0, view)) return 1;
  const int first = m_pMainFigure->firstShown;
  const int shown = m_pMainFigure->shownCount;
  const int visibleEnd = std::min(m_nCount, first + shown);
  const int last = m_nCount - 1;
  const bool cursor = m_nCursor >= 0;
  // Each case that leaves the switch by break has set the target. A target outside the held points
  // moves nothing, but the key still counts as handled.
  int target = -2;
  switch (key) {
    case VK_RETURN: {
      if (shift) {
        // the frame's own command for Shift+Enter
        CQVBaseMainFrame* frame = GetBaseMainFrame(view ? view : ownView_);
        CWnd* window = frame ? frame->GetFrameWnd() : nullptr;
        if (window && window->GetSafeHwnd()) window->SendMessage(WM_COMMAND, TrendCommand::ShiftEnter, 0);
        return 1;
      }
      // Nonzero, so HandleKey hands the 2 to its caller without trying OnKeyCommand.
      if (ctrl) return 2;
      // the keyboard wizard's choice, else the typed text as a code or
      // pinyin abbreviation, then as a name
      StockUserInfo* found = GetTrendHost().wizardStock ? GetTrendHost().wizardStock() : nullptr;
      if (!found && !m_typedCode.IsEmpty())
        for (int flag : {FindFlag::Code, FindFlag::Pyjc, FindFlag::Name})
          if (!found) found = FindStockAnyMarket(m_typedCode, 0, flag);
      // Emptied whether or not a stock was found, because OnKeyDown fetches the typed text again
      // only while this is empty.
      m_typedCode.Empty();
      if (!found) {
        // no code: the view takes the key as F5 (the other chart of the stock)
        if (view && !view->OnObjectCommand(0, nullptr))
          view->OnObjectCommand(ViewCommand::UnknownCode, reinterpret_cast<void*>(static_cast<uintptr_t>(VK_F5)));
        return 1;
      }
      // an index is not shown in a stock's pane, nor a stock in an index's
      if (IsIndexCode(found->codeInfo.type) != IsIndexCode(m_pStock->codeInfo.type)) return 0;
      if (view) view->FreeStockList();
      ChangeStockTo(found);
      RequestData();
      return 1;
    }
    case VK_ESCAPE:
      if (!cursor) return 0;
      SetCursor(-1, -1, view);
      return 1;
    case VK_END:
      // Without a cursor, End and Home are left to OnKeyCommand, which steps through the
      // sub-figures. With one they go to the edge of the shown window, or with Ctrl to the first
      // or last point held.
      if (!cursor) return 0;
      target = ctrl ? last : std::min(visibleEnd - 1, last);
      break;
    case VK_HOME:
      if (!cursor) return 0;
      target = ctrl ? 0 : first;
      break;
    case VK_LEFT:
      if (!cursor) {
        if (m_nCount <= 0) return 0;
        // The first Left brings the cursor in at the right edge of the shown points, and the first
        // Right at the left edge.
        target = std::min(visibleEnd - 1, last);
        break;
      }
      // Ctrl moves by a quarter of the shown points: with 240 shown, a cursor at 100 goes to 40. A
      // step below 0 is not taken when the window starts at point 0; otherwise it stops at 0.
      target = ctrl ? m_nCursor - shown / 4 : m_nCursor - 1;
      if (target < 0) {
        if (first == 0) return 0;
        target = 0;
      }
      break;
    case VK_RIGHT:
      if (!cursor) {
        if (m_nCount <= 0) return 0;
        target = first;
        break;
      }
      target = std::min(ctrl ? m_nCursor + shown / 4 : m_nCursor + 1, last);
      break;
    case VK_DELETE:
      RemoveOverlays(-1, nullptr, true);
      if (view) view->RedrawObject(this);
      return 1;
    default:
      return 0;
  }
  if (target >= 0 && target < m_nCount) MoveCursorBy(target, view);
  // The time and value tips belong to the mouse position that HitTestPoint saw, so they are hidden
  // once a key has moved the cursor.
  for (int which = 0; which < 2; ++which)
    if (CQVDrawObj* tip = GetTip(which))
      if (tip->IsVisible()) tip->Show(0, view);
  return 1;
}

// Second stage of the key handling, reached through HandleKey when OnKey answered 0. These keys
// change what the pane shows rather than where its cursor is.
int CCutStockTrend::OnKeyCommand(UINT key) {
  const uint16_t market = MarketClassOf();
  const bool cycles = !IsStyle(TrendStyle::Tick) && market != MarketClass::Foreign && market != MarketClass::Gold &&
                      market != MarketClass::Forex;
  switch (key) {
    case VK_TAB:
      if (IsStyle(TrendStyle::HistoryDay)) return 0;
      // Leaves multi-day mode before the tick style is toggled. The points must then be reset and
      // requested anew, since a tick's index is only its sequence number while a minute point's
      // index is its place in the day.
      OnCommand(TrendCommand::Today, nullptr);
      if (IsStyle(TrendStyle::Tick)) RemoveStyle(TrendStyle::Tick);
      else AddStyle(TrendStyle::Tick);
      SetSubFigure('0', false);
      ResetForStock();
      RemoveOverlays(-1, nullptr, false);
      RequestData();
      return 1;
    case VK_PRIOR:
    case VK_NEXT: {
      StockUserInfo* next = GetTrendHost().pagingStock ? GetTrendHost().pagingStock(m_pStock, key == VK_NEXT)
                            : ownView_                 ? ownView_->NextPagingStock(m_pStock, key == VK_NEXT)
                                                       : nullptr;
      if (!next) return 0;
      if (IsStyle(TrendStyle::MultiDay)) {
        // Read before the stock changes, so that the next stock can be given the same number of
        // days by the command below.
        const int days = m_nPrevDays;
        ChangeStockTo(next);
        AddStyle(TrendStyle::MultiDay);
        OnCommand(TrendCommand::DaysBase + days, nullptr);
        m_bAskToday = 1;
        RequestData();
        return 1;
      }
      ChangeStockTo(next);
      // the request waits until the user stops paging
      if (ownView_ && ownView_->GetSafeHwnd()) {
        // Each further paging key restarts the delay, so passing quickly over ten stocks sends one
        // request, for the stock where the user stops.
        if (m_nPageTimer) ::KillTimer(ownView_->GetSafeHwnd(), m_nPageTimer);
        m_nPageTimer = ::SetTimer(ownView_->GetSafeHwnd(), GetRequestKey(), PagingTimerDelay, PagingTimerProc);
      }
      return 1;
    }
    case VK_END:
    case VK_MULTIPLY:
    case VK_DECIMAL:
    case VK_OEM_PERIOD: {
      if (!cycles) return 0;
      // Forward order of the sub-figures is 0, 1, 2 and back to 0; futures put 3 between 0 and 1.
      // The Home group below walks the same ring backwards, so a change to one order needs the
      // same change in the other.
      int next = '2';
      if (m_nSubFigure == '0') next = market == MarketClass::Futures ? '3' : '1';
      else if (m_nSubFigure == '3') next = '1';
      else if (m_nSubFigure == '1') next = '2';
      else next = '0';
      m_nSubFigure = next;
      SubFigureChosen();
      return 1;
    }
    case VK_HOME:
    case VK_DIVIDE:
    case VK_OEM_2: {
      if (!cycles) return 0;
      int previous = '0';
      if (m_nSubFigure == '0') previous = '2';
      else if (m_nSubFigure == '1') previous = market == MarketClass::Futures ? '3' : '0';
      else if (m_nSubFigure == '3') previous = '0';
      else if (m_nSubFigure == '2') previous = '1';
      m_nSubFigure = previous;
      SubFigureChosen();
      return 1;
    }
    case VK_UP:
      // One day fewer: with three days chosen the command is DaysBase + 2. OnCommand drops the
      // surplus day from the arrays, so nothing has to be requested. At one day or none the pane
      // returns to today alone.
      if (m_nPrevDays >= 2 && m_nPrevDays <= 12) {
        AddStyle(TrendStyle::MultiDay);
        OnCommand(TrendCommand::DaysBase - 1 + m_nPrevDays, nullptr);
      } else if (IsStyle(TrendStyle::MultiDay)) {
        RemoveStyle(TrendStyle::MultiDay);
        m_nPrevDays = 0;
        // The multi-day style is already gone here, so this command recognises the former mode by
        // the day heads still held in m_arDays and clears them.
        OnCommand(TrendCommand::Today, nullptr);
        RequestData();
      } else {
        return 0;
      }
      return 1;
    case VK_F1:
    case VK_F2: {
      if (!ownView_) return 0;
      ViewCommandRecord record;
      record.code = key == VK_F1 ? ViewCommand::F1 : ViewCommand::F2;
      record.request = ownView_->GetDisplayRequest();
      record.stock = m_pStock;
      ownView_->OnObjectCommand(static_cast<UINT>(record.code), &record);
      return 1;
    }
    case VK_DOWN:
      // A count left over from an earlier multi-day display must not be continued, so the first
      // Down from a single day always asks for one previous day.
      if (!IsStyle(TrendStyle::MultiDay)) m_nPrevDays = 0;
      if (m_nPrevDays >= MaximumPrevDays - 1) return 0;
      AddStyle(TrendStyle::MultiDay);
      OnCommand(TrendCommand::DaysBase + 1 + m_nPrevDays, nullptr);
      // Unlike Up, which only drops points, Down needs a day the pane may not hold, so the data is
      // requested.
      RequestData();
      return 1;
    default:
      return 0;
  }
}

void CCutStockTrend::SubFigureChosen() {
  // Byte 4 of the view's display request carries the chosen sub-figure's digit, so the view's
  // record stays in step with the pane.
  if (ownView_) reinterpret_cast<uint8_t*>(ownView_->GetDisplayRequest())[4] = static_cast<uint8_t>(m_nSubFigure);
  RecalcLayout(rect_, ownView_, 0);
  // Sub-figure 2 only needs the present cursor, because SetCursor informs just the sub-figure
  // chosen at the time. The other choices request their data.
  if (m_nSubFigure == '2') m_pVolumeRatioFigure->SetCursor(m_nCursor, nullptr);
  else RequestData();
}

int CCutStockTrend::HandleKey(UINT key, bool ctrl, bool shift, CQVView* view) {
  // The order matters for Home and End: OnKey uses them while a cursor is shown, and only its
  // refusal lets them change the sub-figure.
  const int handled = OnKey(key, ctrl, shift, view);
  return handled ? handled : OnKeyCommand(key);
}

int CCutStockTrend::OnKeyDown(UINT key, UINT repeat, UINT, CQVView* view) {
  // The pane adopts the first view that sends it a key; later code relies on ownView_ when it is
  // called without a view.
  if (view && !ownView_) ownView_ = view;
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  // Paging turns the whole page (its other panes and panels too): the page's.
  if (key == VK_PRIOR || key == VK_NEXT) return 0;
  // the code the user typed for the keyboard wizard, looked up on Enter
  // (Ctrl+Enter is the view's: it leaves the typed code alone)
  if (key == VK_RETURN && !ctrl && m_typedCode.IsEmpty() && GetTrendHost().typedText)
    m_typedCode = GetTrendHost().typedText();
  // So is the Enter with which the page hands on the keyboard wizard's
  // choice (key data 4096) when it brings the pane no instrument of its own:
  // the page shows the choice itself. The user's own Enter stays the pane's.
  constexpr UINT WizardKeyData = 4096;
  if (key == VK_RETURN && repeat == WizardKeyData && !ctrl && !shift && m_typedCode.IsEmpty() &&
      !(GetTrendHost().wizardStock && GetTrendHost().wizardStock()))
    return 0;
  return HandleKey(key, ctrl, shift, view ? view : ownView_);
}

// Answers 1 for a command it carried out and 0 for one it does not know; range statistics pass on
// the view's own answer.
int CCutStockTrend::OnCommand(UINT command, CQVView* view) {
  if (command == TrendCommand::TenPercentAxis) {
    SetTrendScaleMode(&m_scale, 2);
    // the figures draw on the scale the mode gives them now
    if (CQVView* target = view ? view : ownView_) target->RedrawObject(this);
    return 1;
  }
  if (command == TrendCommand::Today) {
    // Day heads count as well as the style, since a caller may have removed the style before
    // sending this command, as the Up key does.
    const bool wasMultiDay = IsStyle(TrendStyle::MultiDay) || !m_arDays.empty();
    m_nPrevDays = 0;
    RemoveStyle(TrendStyle::MultiDay);
    if (wasMultiDay) {
      DeleteDayHeads();
      m_nCapacity = 0;
      ResetForStock();
    }
    return 1;
  }
  if (command > TrendCommand::DaysBase && command <= TrendCommand::DaysBase + 11) {
    m_nPrevDays = static_cast<int>(command - TrendCommand::DaysBase);
    AddStyle(TrendStyle::MultiDay);
    // today's answer may not have come yet (the one in flight is of an
    // earlier request then, which the pane no longer takes): today's day
    // comes with the days
    if (!m_bTodayTaken) m_bAskToday = 1;
    // Tick points do not follow the minute layout that the days share, so they are discarded and
    // today is requested again as minutes.
    if (IsStyle(TrendStyle::Tick)) {
      m_bAskToday = 1;
      RemoveStyle(TrendStyle::Tick);
      DeleteDayHeads();
      ResetForStock();
    }
    RemoveOverlays(-1, nullptr, false);
    const int per = DayPointCount();
    // Each pass removes one day of points together with its head. With 240 points a day, five
    // heads, three days wanted and 1300 points held, two passes leave 820 points.
    while (static_cast<int>(m_arDays.size()) > m_nPrevDays) {
      // the oldest day's points leave the front of every array
      m_arDays.erase(m_arDays.begin());
      ErasePoints(0, per);
      m_nCount = std::max(0, m_nCount - per);
    }
    if (ownView_) ownView_->RedrawObject(this);
    return 1;
  }
  if (command == TrendCommand::RangeStatistics) {
    CQVView* target = view ? view : ownView_;
    return target ? target->OnObjectCommand(TrendCommand::RangeStatistics, this) : 0;
  }
  if (command == TrendCommand::DeleteOverlay) {
    RemoveOverlays(1, nullptr, true);
    return 1;
  }
  if (command >= TrendCommand::ShowVolume && command <= TrendCommand::ShowHolding) {
    // Indexed by the distance from ShowVolume, so the four commands must stay consecutive and in
    // this order. UpdateMenu maps the digits back to commands and has to agree with it.
    static const int choices[] = {'0', '2', '1', '3'};
    SetSubFigure(choices[command - TrendCommand::ShowVolume], true);
    return 1;
  }
  return 0;
}

void CCutStockTrend::SetCursor(int index, int y, CQVView* view) {
  // Side panes and history-day panes have no cursor; the call leaves their state as it is.
  if (IsStyle(TrendStyle::SidePane | TrendStyle::HistoryDay)) return;
  if (index < 0) {
    m_nCursorShown = 0;
  } else if (m_nCursorShown == 0) {
    m_nCursorShown = 1;
  }
  m_nCursor = index;
  m_nCursorY = y;
  if (index >= 0) {
    // Only the sub-figure on display is told, whereas the price and volume figures and each
    // overlay follow every cursor position.
    if (m_nSubFigure == '1') m_pBuySellFigure->SetCursor(index, nullptr);
    if (m_nSubFigure == '2') m_pVolumeRatioFigure->SetCursor(index, nullptr);
    if (m_nSubFigure == '3') m_pHoldingFigure->SetCursor(index, nullptr);
    m_pTrendFigure->cursorIndex = index;
    m_pVolumeFigure->cursorIndex = index;
    for (CDrawTStockTrendAdd* overlay : m_mapOverlays) overlay->cursorIndex = index;
    ShowCursorInfo();
  } else if (CQVDrawObj* box = GetInfoBox()) {
    if (view) view->RedrawObject(box);
  }
  if (view) view->RedrawObject(this);
}

// Gives the pixel position of a point's value in the given figure. It answers 0 and leaves the
// output alone for an index out of range or a figure not among the five known here. A holding
// figure without data counts as -1.
int CCutStockTrend::GetValuePoint(int index, POINT& out, CTrendFigureBase* figure) {
  // Any point the pane holds has a value, in tick and multi-day mode too.
  if (index < 0 || index >= m_nCount || !figure) return 0;
  double value = 0;
  if (figure == m_pTrendFigure) value = m_pPoints[index].lPrice;
  else if (figure == m_pVolumeFigure) value = m_pVolume[index];
  else if (figure == m_pVolumeRatioFigure) value = m_pVolumeRatio[index];
  else if (figure == m_pBuySellFigure) value = m_pBuyVolume[index];
  else if (figure == m_pHoldingFigure)
    value = m_pHoldingFigure->holding.empty() ? -1 : m_pHoldingFigure->holding[index];
  else return 0;
  double top = figure->topValue, bottom = figure->bottomValue;
  if (figure == m_pTrendFigure) {
    // The price figure is placed by its symmetric drawn scale, not its stored bounds: reference
    // 1000, 4 half divisions and a step of 2.5 give 1010 and 990.
    const double step = m_pTrendFigure->DisplayStep();
    top = static_cast<int>(m_pTrendFigure->reference_ + m_pTrendFigure->HalfDivisions() * step);
    bottom = static_cast<int>(m_pTrendFigure->reference_ - m_pTrendFigure->HalfDivisions() * step);
  }
  // The figure's bounds are replaced only for the conversion and must be put back, as the figure
  // itself goes on using them.
  const double saveTop = figure->topValue, saveBottom = figure->bottomValue;
  figure->topValue = top;
  figure->bottomValue = bottom;
  out = POINT{figure->XOfIndex(index), figure->YOfValue(value)};
  figure->topValue = saveTop;
  figure->bottomValue = saveBottom;
  return 1;
}

// Format 0 gives month, day, hour and minute as eight digits, which PointInfoTexts parses as a
// number; 1 gives a readable stamp; 2 is the form for axis labels. The text is empty without a
// stock or when the index has no time.
CString CCutStockTrend::GetPointTimeText(int index, int format) {
  CString text;
  if (index < 0 || !m_pStock) return text;
  const short type = m_pStock->codeInfo.type;
  CTime time;
  if (IsStyle(TrendStyle::Tick)) {
    if (format == 2) {
      text.Format("%i", index);
      return text;
    }
    // In tick mode the point's lTag holds the minute index, because its own position says nothing
    // about the time.
    if (index >= m_nCount || !MinuteIndexToTime(time, type, m_pPoints[index].lTag, 0)) return text;
  } else if (IsStyle(TrendStyle::MultiDay)) {
    const int per = DayPointCount();
    // Loaded days come first and today follows them. With 240 points a day and three day heads,
    // index 500 is minute 20 of day 2, while index 730 is minute 10 of today.
    const int day = per > 0 ? index / per : 0;
    const bool today = day >= static_cast<int>(m_arDays.size());
    const int minute = today ? index - static_cast<int>(m_arDays.size()) * per : index - day * per;
    if (!MinuteIndexToTime(time, type, minute, 0)) return text;
    int date = time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay();
    // A day head begins with its date as a decimal yyyymmdd integer. It is copied out bytewise
    // because the head is a plain byte buffer.
    if (!today) memcpy(&date, m_arDays[day].data(), 4);
    // a point of a night session's evening was traded the calendar day
    // before its day, which the day's own labels (format 2) keep
    if (format != 2 && IsEveningBeforeTradingDay(GetKindInfo(type), time.GetHour() * 60 + time.GetMinute())) {
      // Going through a real time value carries the step back across month and year ends. Noon is
      // used so that a clock change of an hour cannot land on a different day.
      const CTime before =
          MakeClampedTime(date / 10000, date / 100 % 100, date % 100, 12, 0, 0, -1) - CTimeSpan(1, 0, 0, 0);
      date = before.GetYear() * 10000 + before.GetMonth() * 100 + before.GetDay();
    }
    if (format == 1 || format == 2) {
      if (today) text.Format("%02d:%02d", time.GetHour(), time.GetMinute());
      else if (format == 1)
        text.Format("%02d/%02d-%02d:%02d", date / 100 % 100, date % 100, time.GetHour(), time.GetMinute());
      else if (minute < per / 10 || minute > per - per / 10) text.Format("%02d/%02d", date / 100 % 100, date % 100);
      // For format 2 the text stays empty in the middle of an earlier day: with 240 points, only
      // minutes below 24 or above 216 carry the date.
      return text;
    }
    text.Format("%02d%02d%02d%02d", date / 100 % 100, date % 100, time.GetHour(), time.GetMinute());
    return text;
  } else if (!MinuteIndexToTime(time, type, index, 0)) {
    return text;
  }
  // a night session's evening was traded the calendar day before
  if (IsEveningBeforeTradingDay(GetKindInfo(type), time.GetHour() * 60 + time.GetMinute()))
    time -= CTimeSpan(1, 0, 0, 0);
  if (IsStyle(TrendStyle::SidePane | TrendStyle::HistoryDay))
    text.Format("%02d:%02d", time.GetHour(), time.GetMinute());
  else if (format == 1)
    text.Format("%02d/%02d-%02d:%02d", time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute());
  else text.Format("%02d%02d%02d%02d", time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute());
  return text;
}

CString CCutStockTrend::GetTimeText(CString& out, int index, CString& second, int kind) {
  if (!IsStyle(TrendStyle::Tick | TrendStyle::MultiDay | TrendStyle::SidePane | TrendStyle::HistoryDay))
    return CCutBase::GetTimeText(out, index, second, kind);
  // In these modes the whole time is a single text, so the second part is emptied rather than left
  // with an old value.
  second.Empty();
  out = GetPointTimeText(index, kind);
  return out;
}

int CCutStockTrend::TimeAxisStep(int points) const {
  // In multi-day mode the axis advances by one whole day of points at a time.
  if (IsStyle(TrendStyle::MultiDay) && DayPointCount() > 0) return DayPointCount();
  return TrendPaneLink::TimeAxisStep(points);
}

int CCutStockTrend::HitTestPoint(int x, int y, CQVView* view) {
  CTrendFigureBase* figure = nullptr;
  for (CQVDrawObj* object : GetFigures()) {
    RECT area{};
    object->GetObjectRect(area);
    if (object->IsVisible() && PtInRect(&area, POINT{x, y})) {
      figure = static_cast<CTrendFigureBase*>(object);
      break;
    }
  }
  if (!figure) return 0;
  // Remembered because OnKey offers each key to this figure before handling it itself.
  m_pMouseFigure = figure;
  const int index = figure->HitTestIndex(x, y, false);
  if (index >= 0 && index < m_nCount) {
    if (index != m_nCursor) m_ptLastMouse = POINT{x, y};
    SetCursor(index, y, view);
  }
  // The index may lie beyond the last point. The cursor then stays where it was, but the tips
  // still follow the mouse.
  if (!IsStyle(TrendStyle::SidePane) && !(view && view->IsPartView())) {
    if (auto* timeTip = dynamic_cast<CDrawTip*>(GetTip(0))) {
      timeTip->text = GetPointTimeText(index, 1);
      RECT plot = figure->GetPlotArea();
      timeTip->CQVDrawObj::SetRect(RECT{x, plot.bottom, plot.right, plot.bottom + 20}, nullptr);
      timeTip->Show(1, nullptr);
    }
    if (auto* valueTip = dynamic_cast<CDrawTip*>(GetTip(1))) {
      // Prices are held as integers scaled by m_fPriceUnit: 12345 with a unit of 1000 and three
      // decimals reads 12.345. A zero unit shows the raw value, and the other figures show whole
      // numbers.
      const DoublePoint value = figure->PointToValue(x, y);
      valueTip->text.Format("%.*f", figure == m_pTrendFigure ? m_nDecimals : 0,
                            figure == m_pTrendFigure && m_fPriceUnit ? value.y / m_fPriceUnit : value.y);
      RECT plot = figure->GetPlotArea();
      valueTip->CQVDrawObj::SetRect(RECT{plot.left - 60, y, plot.left, y + 16}, nullptr);
      valueTip->Show(1, nullptr);
    }
  }
  return index;
}

void CCutStockTrend::OnPagingTimer() {
  // The timer was already killed by its callback; clearing the id keeps the next paging key from
  // killing it again.
  m_nPageTimer = 0;
  RequestData();
}

// Fills the record for the half-open point range from first to end, and answers 0 with the record
// untouched when that range is empty. Both dates at -1 select the points now shown; otherwise the
// dates and times choose the range.
int CCutStockTrend::RangeStatistics(TrendRangeStats& stats) {
  if (!m_pMainFigure || !m_pStock) return 0;
  int first = 0, end = 0;
  if (stats.startDate == -1 && stats.endDate == -1) {
    first = m_pMainFigure->firstShown;
    end = std::min({m_nCount, m_pMainFigure->firstShown + m_pMainFigure->shownCount, m_nCapacity});
  } else {
    const short type = m_pStock->codeInfo.type;
    first = TimeToMinuteIndex(type, stats.startTime);
    // The end time is inclusive, so one is added to make an exclusive bound. An end index of -1
    // becomes 0 and is rejected below.
    end = TimeToMinuteIndex(type, stats.endTime) + 1;
    CQVBourseInfo* bourse = GetBourseInfoOfType(type);
    const int trading = bourse ? bourse->date : 0;
    if (IsStyle(TrendStyle::MultiDay) && first >= 0 && end > 0 &&
        (stats.startDate != stats.endDate || stats.startDate != trading)) {
      // each index moves by its day's place in the one multi-day layout
      auto dayOf = [&](int date) {
        // Today's slot comes after all loaded days. A date that is not loaded falls to the last
        // loaded day, or to slot 0 when there is none.
        if (date == trading) return static_cast<int>(m_arDays.size());
        for (size_t k = 0; k < m_arDays.size(); ++k) {
          int32_t loaded = 0;
          memcpy(&loaded, m_arDays[k].data(), 4);
          if (loaded == date) return static_cast<int>(k);
        }
        return std::max(static_cast<int>(m_arDays.size()) - 1, 0);
      };
      // With 240 points a day and three loaded days, minute 10 of today becomes 730, the same
      // layout that GetPointTimeText takes apart.
      first += dayOf(stats.startDate) * DayPointCount();
      end += dayOf(stats.endDate) * DayPointCount();
    }
    end = std::min(end, m_nCount);
  }
  if (first < 0 || end <= first) return 0;
  // The record is both input and output, so the requested range is saved before everything in it
  // is reset.
  const int32_t startDate = stats.startDate, endDate = stats.endDate, startTime = stats.startTime,
                endTime = stats.endTime;
  stats = TrendRangeStats{};
  stats.startDate = startDate;
  stats.endDate = endDate;
  stats.startTime = startTime;
  stats.endTime = endTime;
  auto timeOf = [&](int index) {
    CTime time;
    return MinuteIndexToTime(time, m_pStock->codeInfo.type, IsStyle(TrendStyle::Tick) ? m_pPoints[index].lTag : index,
                             0)
               ? ClockOf(time)
               : 0;
  };
  stats.code = m_pStock->codeInfo;
  stats.count = end - first;
  stats.firstPrice = m_pPoints[first].lPrice;
  stats.firstTime = timeOf(first);
  stats.highPrice = stats.lowPrice = m_pPoints[first].lPrice;
  stats.highTime = stats.lowTime = stats.firstTime;
  for (int i = first; i < end; ++i) {
    const int price = m_pPoints[i].lPrice;
    // the first occurrence of an extreme keeps its time
    if (price > stats.highPrice) {
      stats.highPrice = price;
      stats.highTime = timeOf(i);
    }
    if (price < stats.lowPrice) {
      stats.lowPrice = price;
      stats.lowTime = timeOf(i);
    }
    if (!HasNoAmount()) {
      stats.volume += m_pVolume[i];
      stats.amount += static_cast<double>(m_pVolume[i]) * price;
    }
    // Only the sum is stored; together with the count it yields the mean of the average line.
    stats.averageSum += m_pAvgPrice[i];
  }
  stats.amount /= 10000;
  stats.lastPrice = m_pPoints[end - 1].lPrice;
  stats.lastTime = timeOf(end - 1);
  // The base for the range's change is the point just before it, or the previous close when the
  // range starts at the first point.
  stats.priceBefore = first > 0 ? m_pPoints[first - 1].lPrice : m_pStock->prevClose;
  // Negative times, as in a request for the shown points, are replaced by the times actually
  // covered.
  if (stats.startTime < 0) stats.startTime = stats.firstTime;
  if (stats.endTime < 0) stats.endTime = stats.lastTime;
  return 1;
}

// The kind tells the information box how to lay out the texts: kind 1 has four, kind 64 has five,
// and the others have six because they add the average price.
std::vector<CString> CCutStockTrend::PointInfoTexts(int index, int& kind) {
  std::vector<CString> texts;
  kind = 0;
  if (!m_pStock || index < 0 || index >= m_nCount) return texts;
  const CodeInfo& code = m_pStock->codeInfo;
  // A text of 03050935 becomes 3050935: dividing by 10000 gives 305 for the day, and the remaining
  // digits give 09:35.
  const int stamp = atoi(GetPointTimeText(index, 0));  // MMDDhhmm
  CQVBourseInfo* bourse = GetBourseInfoOfType(code.type);
  const bool today = bourse && stamp / 10000 == bourse->date % 10000;
  const int unit = static_cast<int>(m_fPriceUnit);
  const int price = m_pPoints[index].lPrice;
  char value[64];
  auto priceText = [&](int v) {
    FormatLongValue(v, m_pStock->prevClose, unit, m_nDecimals, value, FormatFlag::NoPlus | FormatFlag::NoMinus);
    return CString(value).Trim();
  };
  CString time;
  time.Format("+%02d:%02d", stamp / 100 % 100, stamp % 100);
  // A point without a price shows no change instead of a fall by the whole previous close.
  const int change = price > 0 ? price - m_pStock->prevClose : 0;
  FormatLongValue(change, 0, unit, m_nDecimals, value, 0);
  const CString changeText = CString(value).Trim();
  // Stock volumes are shown in trading units: 12300 with a unit of 100 gives 123. The lower limit
  // of 1 prevents a division by zero; index volumes stay as they are.
  const int volume = IsIndexCode(code.type) ? m_pVolume[index] : m_pVolume[index] / std::max(m_nVolumeUnit, 1);
  CString volumeText;
  volumeText.Format("%d", volume);
  if (IsIndexCode(code.type)) {
    kind = 1;
    CString stampText;
    stampText.Format("%d", stamp);
    texts = {today ? time : stampText, priceText(price), changeText, volumeText};
    return texts;
  }
  const uint16_t market = GetMarketClass(code.type), bourseType = GetMarketBourse(code.type);
  if (market == MarketClass::Stocks) kind = 2;
  else if (market == MarketClass::Futures) kind = 256;
  else if (market == MarketClass::Gold && !IsListedSpot() && bourseType != Bourse::InternationalGold) kind = 256;
  else if (bourseType == 0x6200) kind = 256;
  else if (bourseType == Bourse::ShanghaiGold) kind = 2048;
  else kind = 64;
  CString date;
  if (today) date = CTime::GetCurrentTime().Format("%m%d");
  else date.Format("%04d", stamp / 10000);
  texts = {date, time, priceText(price), changeText};
  if (kind != 64) texts.push_back(priceText(m_pAvgPrice[index]));
  texts.push_back(volumeText);
  return texts;
}

void CCutStockTrend::ShowCursorInfo() {
  // SetCursor stores an index without checking it against the point count, so the check is made
  // here.
  if (m_nCursor < 0 || m_nCursor >= m_nCount) return;
  m_infoTexts = PointInfoTexts(m_nCursor, m_nInfoKind);
  // the texts and their layout go to the pane's information box
  if (!m_infoTexts.empty()) ShowInfoBox(this, 0, static_cast<uint32_t>(m_nInfoKind), &m_infoTexts, 0);
}

void CCutStockTrend::UpdateMenu(CMenu* menu) {
  if (!menu) return;
  // Holdings exist as a sub-figure only for futures, which matches the key cycle in OnKeyCommand.
  if (MarketClassOf() != MarketClass::Futures) menu->DeleteMenu(TrendCommand::ShowHolding, MF_BYCOMMAND);
  const UINT chosen = m_nSubFigure == '1'   ? TrendCommand::ShowBuySell
                      : m_nSubFigure == '2' ? TrendCommand::ShowVolumeRatio
                      : m_nSubFigure == '3' ? TrendCommand::ShowHolding
                                            : TrendCommand::ShowVolume;
  menu->CheckMenuRadioItem(TrendCommand::ShowVolume, TrendCommand::ShowHolding, chosen, MF_BYCOMMAND);
  if (IsStyle(TrendStyle::MultiDay))
    menu->CheckMenuRadioItem(TrendCommand::Today, TrendCommand::DaysBase + 11,
                             m_nPrevDays ? TrendCommand::DaysBase + m_nPrevDays : TrendCommand::Today, MF_BYCOMMAND);
}
