#pragma once
// The certificate types the account windows offer: key CerType of section
// OpenAccount in Setting\Data.ini, a table whose rows carry cert_id and
// cert_name.
class CDataComb;

// Fills the combo in row order (text cert_name, data cert_id); with no row
// it logs "读取证件配置异常！" under the caller's name and leaves the combo
// empty. Returns the number of rows.
int LoadCertTypes(CDataComb* combo, const char* source);
