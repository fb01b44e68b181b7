// The catalogue of all transactions, built once from their layouts.
#include "client/messages/Messages.h"

namespace {

template <class Req, class Rsp>
void Add(std::vector<CatalogueEntry>& out, const char* code, const Transaction<Req, Rsp>& t)
{
    CatalogueEntry e;
    e.code = code;
    e.operation = t.operation;
    e.request = t.request->Info();
    e.response = t.response->Info();
    e.response.fields.insert(e.response.fields.begin(), FieldInfo{"rsp_msg", FieldKind::Text});
    out.push_back(e);
}

std::vector<CatalogueEntry> Build()
{
    std::vector<CatalogueEntry> out;
    // Login, session and password messages
    Add(out, "8006", tx::Authenticate);
    Add(out, "8001", tx::Login);
    Add(out, "8002", tx::Logout);
    Add(out, "K010", tx::GetServerCaptcha);
    Add(out, "2022", tx::ModifyPassword);
    // User and customer information messages
    Add(out, "1020", tx::QueryUserInfo);
    Add(out, "2012", tx::QueryCustInfo);
    // Reference data messages
    Add(out, "1001", tx::QueryCodeTable);
    Add(out, "1001_1", tx::QueryCodeTableEx);
    Add(out, "1002", tx::QueryInstruments);
    Add(out, "1004", tx::QueryDeliveryVarieties);
    Add(out, "1005", tx::QuerySubstituteVarieties);
    Add(out, "1006", tx::QueryWarehouses);
    Add(out, "1007", tx::QueryCityCodes);
    Add(out, "8031", tx::QueryBulletins);
    // Paged query, report and statement messages
    Add(out, "6002", tx::QueryPaged);
    Add(out, "6005", tx::QueryReportSettings);
    Add(out, "6007", tx::QueryReportData);
    Add(out, "2201", tx::ConfirmDailyStatement);
    // Order messages
    for (const char* code : kOrderCodes)
        Add(out, code, tx::PlaceOrder);
    Add(out, "4061", tx::CancelOrder);
    Add(out, "4071", tx::TrialClosePosition);
    Add(out, "4074", tx::QueryServerCondOrders);
    Add(out, "4074", tx::AddServerCondOrder);
    Add(out, "4074", tx::CancelServerCondOrder);
    Add(out, "3069", tx::QueryForceCloseOrders);
    // Fund transfer, fee and delivery messages
    Add(out, "3101", tx::TransferFunds);
    Add(out, "3101", tx::QueryTodayTransfers);
    Add(out, "2001", tx::QueryCustFareRate);
    Add(out, "2040", tx::QueryFareRates);
    Add(out, "5101", tx::ApplyTakeDelivery);
    Add(out, "5101", tx::QueryLendTakeFlow);
    Add(out, "5041", tx::QueryTakeDates);
    Add(out, "5103", tx::PrintTakeSheet);
    // Forex settlement and offset collateral messages
    Add(out, "3201", tx::QueryForexFlow);
    Add(out, "3601", tx::QueryOffsetConfig);
    Add(out, "3602", tx::QueryOffsetSubTypes);
    Add(out, "1031", tx::QueryOffsetVarieties);
    Add(out, "3801", tx::QueryOffsetPledgeState);
    Add(out, "3803", tx::QueryOffsetPledgeCancelFlow);
    // ETF and charge-margin messages
    Add(out, "4510", tx::QueryEtfFunds);
    Add(out, "4530", tx::BindEtfFund);
    Add(out, "4551", tx::EtfSubscribe);
    Add(out, "4551", tx::EtfPurchase);
    Add(out, "4552", tx::EtfRedeem);
    Add(out, "4553", tx::QueryEtfFlow);
    Add(out, "4610", tx::ApplyChargeMargin);
    Add(out, "4611", tx::QueryOffsetProducts);
    Add(out, "4612", tx::CancelChargeMargin);
    // Pledge messages
    Add(out, "5034", tx::QueryImpawnFlow);
    Add(out, "5035", tx::QueryImpawnDetail);
    Add(out, "5104", tx::QueryCancelableImpawns);
    Add(out, "5105", tx::QueryImpawnCancelDetail);
    Add(out, "5106", tx::CancelImpawn);
    // Gold lending messages
    Add(out, "5036", tx::QueryLendTransferFlow);
    Add(out, "5037", tx::QueryLendTransferDetail);
    Add(out, "5107", tx::QueryReturnableLends);
    Add(out, "5108", tx::QueryLendReturnDetail);
    Add(out, "5109", tx::ReturnLend);
    // System parameter, risk, server time and take password messages
    Add(out, "9030", tx::QuerySystemParams);
    Add(out, "3099", tx::QueryRiskDegree);
    Add(out, "3064", tx::QueryRiskNotices);
    Add(out, "G501", tx::ResetTakePassword);
    Add(out, "4000", tx::GetServerTime);
    // Fixing-price trading messages
    Add(out, "4003", tx::QueryFpSessions);
    Add(out, "4111", tx::QueryFpPrice);
    Add(out, "4301", tx::ReportReferencePrice);
    Add(out, "4401", tx::FpBuy);
    Add(out, "4402", tx::FpSell);
    Add(out, "4405", tx::CancelAllFpOrders);
    Add(out, "F406", tx::ContinueFpOrder);
    // Seat rights, menu, operator and legal document messages
    Add(out, "1011", tx::QuerySeatRights);
    Add(out, "1012", tx::QueryCustMenu);
    Add(out, "1013", tx::QueryOperatorInfo);
    Add(out, "1014", tx::ModifyOperatorPassword);
    Add(out, "1504", tx::ChangeOperatorBusiType);
    Add(out, "1300", tx::QueryLegalDocDetail);
    Add(out, "1505", tx::SignLegalDoc);
    // Customer information, fund account, institution, points and activity messages
    Add(out, "2021", tx::ModifyCustInfo);
    Add(out, "2031", tx::QueryFundAccount);
    Add(out, "2203", tx::QueryThirdPartyInst);
    Add(out, "5019", tx::QueryIntegralFlow);
    Add(out, "5029", tx::QueryIntegralExpiry);
    Add(out, "7207", tx::QueryActivities);
    Add(out, "7213", tx::BuyPackage);
    Add(out, "7229", tx::QueryExchangeSubjects);
    Add(out, "7226", tx::ApplySubjectExchange);
    // Account opening, bank card and contact messages
    Add(out, "K001", tx::OpenAccountService);
    Add(out, "K002", tx::AuthOtherBankCustomer);
    Add(out, "K003", tx::CloseAccount);
    Add(out, "K004", tx::RecoverPassword);
    Add(out, "K004_1", tx::ResetFundPassword);
    Add(out, "K005", tx::ChangeMobilePhone);
    Add(out, "K006", tx::QueryBankLimitList);
    Add(out, "K007", tx::BindHnBankCard);
    Add(out, "K008", tx::BindOtherBankCard);
    Add(out, "K009", tx::QueryOpenCardInfo);
    Add(out, "G202", tx::MaintainTakeContact);
    Add(out, "3053", tx::CheckRiskEvaluationValid);
    return out;
}

void AppendRecord(std::string& out, const char* mark, const RecordInfo& info)
{
    out += "  ";
    out += mark;
    out += ' ';
    out += info.name;
    out += ':';
    for (const FieldInfo& f : info.fields) {
        out += ' ';
        out += f.key;
        out += ':';
        out += FieldKindName(f.kind);
    }
    out += '\n';
}

}  // namespace

const std::vector<CatalogueEntry>& Catalogue()
{
    static const std::vector<CatalogueEntry> entries = Build();
    return entries;
}

std::string DumpCatalogue()
{
    std::string out;
    for (const CatalogueEntry& e : Catalogue()) {
        out += e.code + " " + e.operation + "\n";
        AppendRecord(out, ">", e.request);
        AppendRecord(out, "<", e.response);
    }
    return out;
}
