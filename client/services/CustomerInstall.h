#pragma once
// Installs the customer service windows of the account services in the main
// window (legal documents, business types, fund account, institution,
// customer information and operators; one maker per command id), and
// removes them.
void InstallCustomerServiceWindows();
void UninstallCustomerServiceWindows();
