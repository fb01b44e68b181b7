// Stand-in for the spin price edit until the client's controls are built:
// it keeps the number, range and step and shows the number as its window
// text, with as many decimals as the step has (two without a step).
#include "client/controls/ScrollEditEx.h"

#include "client/business/InstMgr.h"
#include "client/foundation/Formatting.h"

void CScrollEditEx::SetValue(double value)
{
    m_value = value;
    m_text = RemoveCommas(FormatRoundedAmount(value, m_step > 0 ? GetDecimalCount(m_step) : 2));
    if (::IsWindow(GetSafeHwnd()))
        SetWindowText(m_text.c_str());
}

bool SetPriceSpinByTick(CScrollEditEx* edit, const std::string& instId)
{
    double tick = 0;
    if (!edit || !CInstMgr::Instance().GetTickSize(tick, InstKey(instId)))
        return false;
    edit->SetRange(0, 100000000);
    edit->SetStep(tick);
    return true;
}
