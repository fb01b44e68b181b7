#pragma once
// The quote protocol as the server speaks it: frames ("2010", a 32-bit
// little-endian length, the payload), packed payloads, the login records and
// their password digest, the tunnel's letter coding. Independent of the
// client's classes.
#include <cstdint>
#include <string>
#include <vector>

namespace quotesrv {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t TypePacked = 0x8001;
constexpr uint16_t TypeContainer = 0x8FFE;
constexpr uint16_t TypeProbe = 0x0905;
constexpr uint16_t TypePlainLogin = 0x0A00;
constexpr uint16_t TypeCookie = 7611;
constexpr uint16_t TypeTextNotice = 0x0104;
constexpr int LoginRecordLength = 148;
constexpr int PlainLoginLength = 48;
constexpr int HeadLength = 20;
// Frames longer than this are refused.
constexpr int32_t MaximumFrame = 104857600;

uint16_t U16(const uint8_t* p);
int32_t I32(const uint8_t* p);
void PutU16(Bytes& b, size_t at, uint16_t v);
void PutI32(Bytes& b, size_t at, int32_t v);
void AppendI32(Bytes& b, int32_t v);
// A 32-bit float, little-endian.
void PutF32(Bytes& b, size_t at, float v);

// "2010", the length, the payload.
Bytes Frame(const Bytes& payload);
// Packs a payload behind the 12-byte head of type 0x8001; empty when zlib fails.
Bytes Pack(const Bytes& payload);
// Inflates a packed payload; false when it is not one or does not inflate to
// its announced length (capped at MaximumFrame).
bool Unpack(const Bytes& packed, Bytes& out);

// The 32-character password digest of the login record.
std::string PasswordDigest(const std::string& password, const std::string& key);

// Login answer type of a server kind (the login type word).
uint16_t LoginAnswerType(int serverKind);

// Tunnel query coding: two letters per byte, low then high nibble of the
// signed byte value.
Bytes DecodeLetters(const std::string& text, bool& ok);

std::string Hex(const uint8_t* p, size_t n);

}  // namespace quotesrv
