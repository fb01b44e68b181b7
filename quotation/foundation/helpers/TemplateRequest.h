#pragma once
// Template text requests: a server function of the quote service called
// with a small text message (function number, field names and values)
// carried inside a quote request of type 3082. A template's value places
// are "%D" (integer), "%S" (text) and "%C" (one character); each value is
// put into its own place literally, so a "%" inside a value stays as it is.
#include <afx.h>
#include <afxcoll.h>
#include <stdint.h>

#include <vector>

constexpr uint16_t TemplateRequestType = 3082;
constexpr int RequestHeadSize = 20;
constexpr int TextPacketHeadSize = 24;

// The whole request (quote request head, length, text packet) into
// `request`; its length, or 0 when the values do not fit the template.
int BuildTemplateRequest(const CStringArray& values, const char* templateText, std::vector<unsigned char>& request,
                         uint32_t requester, uint16_t function);
int BuildTextPacket(uint16_t function, const CString& rowText, std::vector<unsigned char>& packet);
int WrapTextRequest(const std::vector<unsigned char>& packet, std::vector<unsigned char>& request, uint32_t requester);
