#pragma once
// Account opening, bank card and contact messages: records, their layouts and
// the transactions that carry them.
// Members bear the names of their wire keys; the layouts list the keys in
// record order.
#include "client/messages/Common.h"
#include "client/messages/MsgFund.h"

// oper_flag: 1 card check, 2 risk evaluation, 3 one-time code (otp_Oper_Flag
// "GET" or "VERIFY" with the code in dy_Password), 4 open, 5 trading time.
struct ReqOpenAccountService {
    int oper_flag = 0;
    std::string account_no;
    std::string cert_type_id;
    std::string cert_num;
    std::string cust_name;
    std::string risk_answer;
    std::string mobile_phone;
    std::string fund_pwd;
    std::string exch_pwd;
    std::string addr;
    std::string zipcode;
    std::string area_code;
    std::string dy_Password;
    std::string email;
    std::string tel;
    std::string branch_id;
    std::string ecif_client_no;
    std::string open_fare;
    std::string broker_id;
    std::string otp_Oper_Flag;
};
inline constexpr FieldDef<ReqOpenAccountService> kReqOpenAccountServiceFields[] = {
    Int("oper_flag", &ReqOpenAccountService::oper_flag),
    Text("account_no", &ReqOpenAccountService::account_no),
    Text("cert_type_id", &ReqOpenAccountService::cert_type_id),
    Text("cert_num", &ReqOpenAccountService::cert_num),
    Text("cust_name", &ReqOpenAccountService::cust_name),
    Text("risk_answer", &ReqOpenAccountService::risk_answer),
    Text("mobile_phone", &ReqOpenAccountService::mobile_phone),
    Text("fund_pwd", &ReqOpenAccountService::fund_pwd),
    Text("exch_pwd", &ReqOpenAccountService::exch_pwd),
    Text("addr", &ReqOpenAccountService::addr),
    Text("zipcode", &ReqOpenAccountService::zipcode),
    Text("area_code", &ReqOpenAccountService::area_code),
    Text("dy_Password", &ReqOpenAccountService::dy_Password),
    Text("email", &ReqOpenAccountService::email),
    Text("tel", &ReqOpenAccountService::tel),
    Text("branch_id", &ReqOpenAccountService::branch_id),
    Text("ecif_client_no", &ReqOpenAccountService::ecif_client_no),
    Text("open_fare", &ReqOpenAccountService::open_fare),
    Text("broker_id", &ReqOpenAccountService::broker_id),
    Text("otp_Oper_Flag", &ReqOpenAccountService::otp_Oper_Flag),
};
inline constexpr RecordLayout<ReqOpenAccountService> kReqOpenAccountService = Layout("ReqOpenAccountService", kReqOpenAccountServiceFields);

// The answer carries no oper_flag.
struct RspOpenAccountService : RspHeader {
    std::string cust_id;
    std::string cust_name;
    std::string mobile_phone;
    std::string ecif_client_no;
    std::string branch_id;
    std::string open_fare;
    std::string isAdv;
};
inline constexpr FieldDef<RspOpenAccountService> kRspOpenAccountServiceFields[] = {
    Text("cust_id", &RspOpenAccountService::cust_id),
    Text("cust_name", &RspOpenAccountService::cust_name),
    Text("mobile_phone", &RspOpenAccountService::mobile_phone),
    Text("ecif_client_no", &RspOpenAccountService::ecif_client_no),
    Text("branch_id", &RspOpenAccountService::branch_id),
    Text("open_fare", &RspOpenAccountService::open_fare),
    Text("isAdv", &RspOpenAccountService::isAdv),
};
inline constexpr RecordLayout<RspOpenAccountService> kRspOpenAccountService = Layout("RspOpenAccountService", kRspOpenAccountServiceFields);

// oper_flag: 1 authenticate, 2 open the account.
struct ReqAuthOtherBankCustomer {
    int oper_flag = 0;
    std::string account_no;
    std::string cert_type_id;
    std::string cert_num;
    std::string cust_name;
    std::string cust_bank_code;
    std::string fund_pwd;
    std::string exch_pwd;
    std::string addr;
    std::string zipcode;
    std::string area_code;
    std::string mobile_phone;
    std::string email;
    std::string tel;
    std::string branch_id;
    std::string broker_id;
    std::string acct_type;
};
inline constexpr FieldDef<ReqAuthOtherBankCustomer> kReqAuthOtherBankCustomerFields[] = {
    Int("oper_flag", &ReqAuthOtherBankCustomer::oper_flag),
    Text("account_no", &ReqAuthOtherBankCustomer::account_no),
    Text("cert_type_id", &ReqAuthOtherBankCustomer::cert_type_id),
    Text("cert_num", &ReqAuthOtherBankCustomer::cert_num),
    Text("cust_name", &ReqAuthOtherBankCustomer::cust_name),
    Text("cust_bank_code", &ReqAuthOtherBankCustomer::cust_bank_code),
    Text("fund_pwd", &ReqAuthOtherBankCustomer::fund_pwd),
    Text("exch_pwd", &ReqAuthOtherBankCustomer::exch_pwd),
    Text("addr", &ReqAuthOtherBankCustomer::addr),
    Text("zipcode", &ReqAuthOtherBankCustomer::zipcode),
    Text("area_code", &ReqAuthOtherBankCustomer::area_code),
    Text("mobile_phone", &ReqAuthOtherBankCustomer::mobile_phone),
    Text("email", &ReqAuthOtherBankCustomer::email),
    Text("tel", &ReqAuthOtherBankCustomer::tel),
    Text("branch_id", &ReqAuthOtherBankCustomer::branch_id),
    Text("broker_id", &ReqAuthOtherBankCustomer::broker_id),
    Text("acct_type", &ReqAuthOtherBankCustomer::acct_type),
};
inline constexpr RecordLayout<ReqAuthOtherBankCustomer> kReqAuthOtherBankCustomer = Layout("ReqAuthOtherBankCustomer", kReqAuthOtherBankCustomerFields);

struct RspAuthOtherBankCustomer : RspHeader {
    std::string cust_id;
    std::string cust_name;
    std::string open_fare;
};
inline constexpr FieldDef<RspAuthOtherBankCustomer> kRspAuthOtherBankCustomerFields[] = {
    Text("cust_id", &RspAuthOtherBankCustomer::cust_id),
    Text("cust_name", &RspAuthOtherBankCustomer::cust_name),
    Text("open_fare", &RspAuthOtherBankCustomer::open_fare),
};
inline constexpr RecordLayout<RspAuthOtherBankCustomer> kRspAuthOtherBankCustomer = Layout("RspAuthOtherBankCustomer", kRspAuthOtherBankCustomerFields);

// oper_flag: 1 close, 2 send a one-time code, 3 settle the interest.
struct ReqCloseAccount {
    int oper_flag = 0;
    std::string acct_no;
    std::string exch_pwd;
    std::string fund_pwd;
    std::string dy_password;
};
inline constexpr FieldDef<ReqCloseAccount> kReqCloseAccountFields[] = {
    Int("oper_flag", &ReqCloseAccount::oper_flag),
    Text("acct_no", &ReqCloseAccount::acct_no),
    Text("exch_pwd", &ReqCloseAccount::exch_pwd),
    Text("fund_pwd", &ReqCloseAccount::fund_pwd),
    Text("dy_password", &ReqCloseAccount::dy_password),
};
inline constexpr RecordLayout<ReqCloseAccount> kReqCloseAccount = Layout("ReqCloseAccount", kReqCloseAccountFields);

// K004 (1 reset the trading password, 2 send a code) and K004_1 (3 reset
// the fund password); the new password travels in exch_pwd.
struct ReqRecoverPassword {
    int oper_flag = 0;
    std::string cert_type_id;
    std::string cert_num;
    std::string account_no;
    std::string dy_password;
    std::string exch_pwd;
    std::string acct_no;
};
inline constexpr FieldDef<ReqRecoverPassword> kReqRecoverPasswordFields[] = {
    Int("oper_flag", &ReqRecoverPassword::oper_flag),
    Text("cert_type_id", &ReqRecoverPassword::cert_type_id),
    Text("cert_num", &ReqRecoverPassword::cert_num),
    Text("account_no", &ReqRecoverPassword::account_no),
    Text("dy_password", &ReqRecoverPassword::dy_password),
    Text("exch_pwd", &ReqRecoverPassword::exch_pwd),
    Text("acct_no", &ReqRecoverPassword::acct_no),
};
inline constexpr RecordLayout<ReqRecoverPassword> kReqRecoverPassword = Layout("ReqRecoverPassword", kReqRecoverPasswordFields);

// The certificate type key is cert_type here.
struct ReqChangeMobilePhone {
    int oper_flag = 0;
    std::string acct_no;
    std::string cert_type;
    std::string cert_num;
    std::string account_no;
    std::string mobile_phone;
    std::string fund_pwd;
};
inline constexpr FieldDef<ReqChangeMobilePhone> kReqChangeMobilePhoneFields[] = {
    Int("oper_flag", &ReqChangeMobilePhone::oper_flag),
    Text("acct_no", &ReqChangeMobilePhone::acct_no),
    Text("cert_type", &ReqChangeMobilePhone::cert_type),
    Text("cert_num", &ReqChangeMobilePhone::cert_num),
    Text("account_no", &ReqChangeMobilePhone::account_no),
    Text("mobile_phone", &ReqChangeMobilePhone::mobile_phone),
    Text("fund_pwd", &ReqChangeMobilePhone::fund_pwd),
};
inline constexpr RecordLayout<ReqChangeMobilePhone> kReqChangeMobilePhone = Layout("ReqChangeMobilePhone", kReqChangeMobilePhoneFields);

struct RspQueryBankLimitList : RspHeader {
    HashtableMsg htm_bank_list;
};
inline constexpr FieldDef<RspQueryBankLimitList> kRspQueryBankLimitListFields[] = {
    Table("htm_bank_list", &RspQueryBankLimitList::htm_bank_list),
};
inline constexpr RecordLayout<RspQueryBankLimitList> kRspQueryBankLimitList = Layout("RspQueryBankLimitList", kRspQueryBankLimitListFields);

struct ReqBindHnBankCard {
    int oper_flag = 0;
    std::string acct_no;
    std::string account_no;
};
inline constexpr FieldDef<ReqBindHnBankCard> kReqBindHnBankCardFields[] = {
    Int("oper_flag", &ReqBindHnBankCard::oper_flag),
    Text("acct_no", &ReqBindHnBankCard::acct_no),
    Text("account_no", &ReqBindHnBankCard::account_no),
};
inline constexpr RecordLayout<ReqBindHnBankCard> kReqBindHnBankCard = Layout("ReqBindHnBankCard", kReqBindHnBankCardFields);

// oper_flag: 1 bind or change, 2 unbind.
struct ReqBindOtherBankCard {
    int oper_flag = 0;
    std::string acct_no;
    std::string bind_account_no;
    std::string bind_bank_no;
    std::string bind_mobile_phone;
    std::string dy_password;
};
inline constexpr FieldDef<ReqBindOtherBankCard> kReqBindOtherBankCardFields[] = {
    Int("oper_flag", &ReqBindOtherBankCard::oper_flag),
    Text("acct_no", &ReqBindOtherBankCard::acct_no),
    Text("bind_account_no", &ReqBindOtherBankCard::bind_account_no),
    Text("bind_bank_no", &ReqBindOtherBankCard::bind_bank_no),
    Text("bind_mobile_phone", &ReqBindOtherBankCard::bind_mobile_phone),
    Text("dy_password", &ReqBindOtherBankCard::dy_password),
};
inline constexpr RecordLayout<ReqBindOtherBankCard> kReqBindOtherBankCard = Layout("ReqBindOtherBankCard", kReqBindOtherBankCardFields);

struct RspQueryOpenCardInfo : RspHeader {
    std::string cust_name;
    std::string cert_type_id;
    std::string cert_num;
    std::string account_no;
    std::string account_type;
    std::string bind_account_no;
    std::string bind_bank_code;
    std::string bind_bank_name;
    std::string bind_stat;
    std::string bind_mobile_phone;
    std::string open_acct_type;
    std::string acct_type;
    std::string tip_msg;
    HashtableMsg pay_way;
    HashtableMsg second_class_card_hstm;
};
inline constexpr FieldDef<RspQueryOpenCardInfo> kRspQueryOpenCardInfoFields[] = {
    Text("cust_name", &RspQueryOpenCardInfo::cust_name),
    Text("cert_type_id", &RspQueryOpenCardInfo::cert_type_id),
    Text("cert_num", &RspQueryOpenCardInfo::cert_num),
    Text("account_no", &RspQueryOpenCardInfo::account_no),
    Text("account_type", &RspQueryOpenCardInfo::account_type),
    Text("bind_account_no", &RspQueryOpenCardInfo::bind_account_no),
    Text("bind_bank_code", &RspQueryOpenCardInfo::bind_bank_code),
    Text("bind_bank_name", &RspQueryOpenCardInfo::bind_bank_name),
    Text("bind_stat", &RspQueryOpenCardInfo::bind_stat),
    Text("bind_mobile_phone", &RspQueryOpenCardInfo::bind_mobile_phone),
    Text("open_acct_type", &RspQueryOpenCardInfo::open_acct_type),
    Text("acct_type", &RspQueryOpenCardInfo::acct_type),
    Text("tip_msg", &RspQueryOpenCardInfo::tip_msg),
    Table("pay_way", &RspQueryOpenCardInfo::pay_way),
    Table("second_class_card_hstm", &RspQueryOpenCardInfo::second_class_card_hstm),
};
inline constexpr RecordLayout<RspQueryOpenCardInfo> kRspQueryOpenCardInfo = Layout("RspQueryOpenCardInfo", kRspQueryOpenCardInfoFields);

// oper_flag: 1 query, 2 replace. Rows: name, certificate type code,
// certificate number, mobile telephone.
struct ReqMaintainTakeContact {
    int oper_flag = 0;
    std::string acct_no;
    ArrayListMsg almCorpContact;
};
inline constexpr FieldDef<ReqMaintainTakeContact> kReqMaintainTakeContactFields[] = {
    Int("oper_flag", &ReqMaintainTakeContact::oper_flag),
    Text("acct_no", &ReqMaintainTakeContact::acct_no),
    List("almCorpContact", &ReqMaintainTakeContact::almCorpContact),
};
inline constexpr RecordLayout<ReqMaintainTakeContact> kReqMaintainTakeContact = Layout("ReqMaintainTakeContact", kReqMaintainTakeContactFields);

struct RspMaintainTakeContact : RspHeader {
    ArrayListMsg alm_takeman_info;
};
inline constexpr FieldDef<RspMaintainTakeContact> kRspMaintainTakeContactFields[] = {
    List("alm_takeman_info", &RspMaintainTakeContact::alm_takeman_info),
};
inline constexpr RecordLayout<RspMaintainTakeContact> kRspMaintainTakeContact = Layout("RspMaintainTakeContact", kRspMaintainTakeContactFields);

struct ReqCheckRiskEvaluationValid {
    int oper_flag = 0;
    std::string Cust_id;
    std::string Cert_type;
    std::string Cert_num;
};
inline constexpr FieldDef<ReqCheckRiskEvaluationValid> kReqCheckRiskEvaluationValidFields[] = {
    Int("oper_flag", &ReqCheckRiskEvaluationValid::oper_flag),
    Text("Cust_id", &ReqCheckRiskEvaluationValid::Cust_id),
    Text("Cert_type", &ReqCheckRiskEvaluationValid::Cert_type),
    Text("Cert_num", &ReqCheckRiskEvaluationValid::Cert_num),
};
inline constexpr RecordLayout<ReqCheckRiskEvaluationValid> kReqCheckRiskEvaluationValid = Layout("ReqCheckRiskEvaluationValid", kReqCheckRiskEvaluationValidFields);

struct RspCheckRiskEvaluationValid : RspHeader {
    std::string Is_avail;
};
inline constexpr FieldDef<RspCheckRiskEvaluationValid> kRspCheckRiskEvaluationValidFields[] = {
    Text("Is_avail", &RspCheckRiskEvaluationValid::Is_avail),
};
inline constexpr RecordLayout<RspCheckRiskEvaluationValid> kRspCheckRiskEvaluationValid = Layout("RspCheckRiskEvaluationValid", kRspCheckRiskEvaluationValidFields);

// True only when the answer says the evaluation is in force ("1").
bool IsRiskEvaluationValid(const RspCheckRiskEvaluationValid& answer);

namespace tx {
inline constexpr Transaction<ReqOpenAccountService, RspOpenAccountService> OpenAccountService{"K001", "CTradeHandler::OpenAccountService", &kReqOpenAccountService, &kRspOpenAccountService};
inline constexpr Transaction<ReqAuthOtherBankCustomer, RspAuthOtherBankCustomer> AuthOtherBankCustomer{"K002", "CTradeHandler::AuthOtherBankCustomer", &kReqAuthOtherBankCustomer, &kRspAuthOtherBankCustomer};
inline constexpr Transaction<ReqCloseAccount, RspHeader> CloseAccount{"K003", "CTradeHandler::CloseAccount", &kReqCloseAccount, &kRspHeader};
inline constexpr Transaction<ReqRecoverPassword, RspHeader> RecoverPassword{"K004", "CTradeHandler::RecoverPassword", &kReqRecoverPassword, &kRspHeader};
inline constexpr Transaction<ReqRecoverPassword, RspHeader> ResetFundPassword{"K004_1", "CTradeHandler::ResetFundPassword", &kReqRecoverPassword, &kRspHeader};
inline constexpr Transaction<ReqChangeMobilePhone, RspHeader> ChangeMobilePhone{"K005", "CTradeHandler::ChangeMobilePhone", &kReqChangeMobilePhone, &kRspHeader};
inline constexpr Transaction<ReqOperFlag, RspQueryBankLimitList> QueryBankLimitList{"K006", "CTradeHandler::QueryBankLimitList", &kReqOperFlag, &kRspQueryBankLimitList};
inline constexpr Transaction<ReqBindHnBankCard, RspHeader> BindHnBankCard{"K007", "CTradeHandler::BindHnBankCard", &kReqBindHnBankCard, &kRspHeader};
inline constexpr Transaction<ReqBindOtherBankCard, RspHeader> BindOtherBankCard{"K008", "CTradeHandler::BindOtherBankCard", &kReqBindOtherBankCard, &kRspHeader};
inline constexpr Transaction<ReqAcctNo, RspQueryOpenCardInfo> QueryOpenCardInfo{"K009", "CTradeHandler::QueryOpenCardInfo", &kReqAcctNo, &kRspQueryOpenCardInfo};
inline constexpr Transaction<ReqMaintainTakeContact, RspMaintainTakeContact> MaintainTakeContact{"G202", "CTradeHandler::MaintainTakeContact", &kReqMaintainTakeContact, &kRspMaintainTakeContact};
inline constexpr Transaction<ReqCheckRiskEvaluationValid, RspCheckRiskEvaluationValid> CheckRiskEvaluationValid{"3053", "CTradeHandler::CheckRiskEvaluationValid", &kReqCheckRiskEvaluationValid, &kRspCheckRiskEvaluationValid};
}  // namespace tx
