// Small members of other classes of the client that many places rely on.
#include <cstdlib>
#include <string>

#include "client/business/FareAmounts.h"
#include "client/business/OrderFunctions.h"
#include "client/shell/FileDownloader.h"
#include "client/trade/ActionPara.h"

namespace {

long FieldNumber(const char* field, size_t width)
{
    std::string text(field, width);
    const std::string::size_type nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    const std::string::size_type b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return 0;
    const std::string::size_type e = text.find_last_not_of(" \t");
    return atol(text.substr(b, e - b + 1).c_str());
}

}  // namespace

double FareAmounts::GetTotal() const
{
    return (part1[0] + part1[1]) + (part2[0] + part2[1]) + (part3[0] + part3[1]);
}

std::string ActionPara::GetFlag(const std::string& key) const
{
    auto it = flags.find(key);
    return it == flags.end() ? std::string() : it->second;
}

void ActionPara::SetFlag(const std::string& key, const std::string& value)
{
    flags[key] = value;
}

long DownloadProgress::GetTotal() const
{
    return FieldNumber(total, sizeof(total));
}

long DownloadProgress::GetDone() const
{
    return FieldNumber(done, sizeof(done));
}

bool FileDownloader::Download(const std::string&, const std::string&, int)
{
    return false;
}

double GetDefaultOrderPriceValue(const QuoteRecord& quote, int bs)
{
    double price = 0;
    GetDefaultOrderPrice(price, quote, bs);
    return price;
}

bool IsEmptyValueItem(const InstKey& key)
{
    return key.instId.empty() || key.marketKind == 0;
}
