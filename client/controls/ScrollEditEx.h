#pragma once
// The spin price edit of the client's controls: an edit with a spin button
// that holds a number within a range and steps it. Its price setters, which
// take the price from a quote or the quote cache or the step from the
// instrument's tick, are compiled with the client foundation.
#include <string>

#include <afxwin.h>

struct QuoteRecord;

class CScrollEditEx : public CWnd {
public:
    // Shows the number, formatted with as many decimals as the step has.
    void SetValue(double value);
    double GetValue() const { return m_value; }
    void SetRange(double minimum, double maximum)
    {
        m_min = minimum;
        m_max = maximum;
    }
    void GetRange(double& minimum, double& maximum) const
    {
        minimum = m_min;
        maximum = m_max;
    }
    void SetStep(double step) { m_step = step; }
    double GetStep() const { return m_step; }
    std::string GetText() const { return m_text; }

    // The price setters.
    void SetPriceValue(double price);
    // The quote's numeric field of that number.
    void SetPriceFromQuote(const QuoteRecord& quote, int field);
    // The field of the instrument's quote in the local quote cache.
    void SetPriceFromCache(const std::string& instId, int field);
    // Range and step by the instrument's tick; false when the instrument is
    // not in the instrument table.
    bool SetTickByInst(const std::string& instId);

private:
    double m_value = 0;
    double m_min = 0;
    double m_max = 0;
    double m_step = 0;
    std::string m_text;
};

// Range 0 to 100000000 and step = the instrument's tick; false (the edit
// unchanged) when the instrument is not in the instrument table.
bool SetPriceSpinByTick(CScrollEditEx* edit, const std::string& instId);
