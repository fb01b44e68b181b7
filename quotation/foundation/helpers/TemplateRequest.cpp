// Template text requests.
#include "quotation/foundation/helpers/TemplateRequest.h"

#include <stdlib.h>
#include <string.h>

#include "quotation/foundation/helpers/TextHelpers.h"

namespace {

// Turns a template and a list of values into one request buffer, built from the inside out.
// BuildTemplateRequest cuts the template at its percent signs, converts each value by the letter
// that follows, and hands the joined text to BuildTextPacket, whose result WrapTextRequest
// encloses. Both builders start from a zeroed buffer and write their fields at fixed byte offsets,
// so the head bytes they do not set go out as zero.
constexpr char FieldSeparator = 0x01;
constexpr uint32_t PacketMark = 0x08080808;

// Copies with memcpy, so the offset needs no alignment; the caller must already have sized the
// buffer to hold the value there.
template <class T>
void PutAt(std::vector<unsigned char>& bytes, size_t offset, T value) {
  memcpy(bytes.data() + offset, &value, sizeof value);
}

// The value converted for its place, or false for a letter that is not
// supported.
bool ConvertValue(char letter, const CString& value, CString& out) {
  // An integer goes through atoi, so "007" becomes "7" and text without a leading number becomes
  // "0".
  switch (letter) {
    case 'D':
      out.Format("%d", value.IsEmpty() ? 0 : atoi(value));
      return true;
    case 'S':
      out = value;
      return true;
    case 'C':
      out = value.IsEmpty() ? CString("0") : value.Left(1);
      return true;
    default:
      return false;
  }
}

}  // namespace

int BuildTextPacket(uint16_t function, const CString& rowText, std::vector<unsigned char>& packet) {
  packet.assign(TextPacketHeadSize + rowText.GetLength(), 0);
  packet[0] = 1;
  PutAt<uint16_t>(packet, 2, 1);
  PutAt<uint16_t>(packet, 4, function);
  PutAt<uint32_t>(packet, 8, PacketMark);
  // The length of the text alone, without the head: 10 characters give 10 here and a packet of 34
  // bytes.
  PutAt<uint32_t>(packet, 16, (uint32_t)rowText.GetLength());
  memcpy(packet.data() + TextPacketHeadSize, rowText.GetString(), rowText.GetLength());
  return (int)packet.size();
}

int WrapTextRequest(const std::vector<unsigned char>& packet, std::vector<unsigned char>& request, uint32_t requester) {
  if (packet.empty()) return 0;
  request.assign(RequestHeadSize + 4 + packet.size(), 0);
  PutAt<uint16_t>(request, 0, TemplateRequestType);
  PutAt<uint32_t>(request, 4, requester);
  // The whole request's size including its own head, while the field after the head holds the
  // packet's size: a 34-byte packet gives 58 here and 34 there.
  PutAt<uint16_t>(request, 16, (uint16_t)request.size());
  PutAt<uint32_t>(request, RequestHeadSize, (uint32_t)packet.size());
  memcpy(request.data() + RequestHeadSize + 4, packet.data(), packet.size());
  return (int)request.size();
}

int BuildTemplateRequest(const CStringArray& values, const char* templateText, std::vector<unsigned char>& request,
                         uint32_t requester, uint16_t function) {
  CStringArray pieces;
  SplitString(templateText ? templateText : "", "%", pieces);
  // The first piece is the text before the first place, so N values need at least N + 1 pieces.
  // "a=%D,b=%S" splits into "a=", "D,b=" and "S"; with 5 and x it becomes "a=5,b=x".
  if (values.GetSize() == 0 || values.GetSize() >= pieces.GetSize()) return 0;
  CString text = pieces[0];
  for (INT_PTR i = 0; i < values.GetSize(); ++i) {
    const CString& piece = pieces[i + 1];
    CString converted;
    char letter = (char)toupper((unsigned char)piece[0]);
    // An unsupported letter drops its value together with the template text up to the next place;
    // later values keep their own places.
    if (!ConvertValue(letter, values[i], converted)) continue;
    text += converted + piece.Mid(1);
  }
  // Both replacements run on the joined text, so they also reach line breaks and commas that came
  // in with the values.
  text.Replace("\r\n", "");
  text.Replace(',', FieldSeparator);
  std::vector<unsigned char> packet;
  if (!BuildTextPacket(function, text, packet)) return 0;
  return WrapTextRequest(packet, request, requester);
}
