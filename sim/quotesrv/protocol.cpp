/*
 * Converts between byte buffers and the wire forms the server exchanges. The little-endian readers
 * and writers underlie the heads that Frame, Pack and Unpack build or check. A payload is packed
 * first and framed after, so the receiver strips the frame before Unpack sees the 12-byte head.
 * Functions keep no state between calls except Pack, which reuses one zlib stream per thread.
 */
#include "sim/quotesrv/protocol.h"

// The digest is made of single DES blocks, which only the legacy interface offers.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace quotesrv {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t I32(const uint8_t* p) {
  // Widening to unsigned first matters for the top byte: 0x80 or more shifted by 24 would not fit
  // a signed int.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void PutU16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutF32(Bytes& b, size_t at, float v) {
  uint32_t bits = 0;
  memcpy(&bits, &v, sizeof bits);
  PutI32(b, at, static_cast<int32_t>(bits));
}

void PutI32(Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
void AppendI32(Bytes& b, int32_t v) {
  b.resize(b.size() + 4);
  PutI32(b, b.size() - 4, v);
}

// The length counts the payload alone, not these 8 head bytes: a 3-byte payload gives 11 bytes
// announcing 3.
Bytes Frame(const Bytes& payload) {
  Bytes out = {'2', '0', '1', '0', 0, 0, 0, 0};
  PutI32(out, 4, static_cast<int32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Pack(const Bytes& payload) {
  // one deflate state per thread, reset for each payload: making and freeing
  // a state per answer costs more than packing the answer
  thread_local struct Deflater {
    z_stream stream{};
    bool ready = false;
    ~Deflater() {
      if (ready) deflateEnd(&stream);
    }
  } deflater;
  if (!deflater.ready) {
    if (deflateInit(&deflater.stream, Z_DEFAULT_COMPRESSION) != Z_OK) return {};
    deflater.ready = true;
  } else {
    // The reset also zeroes total_out, from which the packed length is taken below, and clears
    // whatever a failed call left behind.
    deflateReset(&deflater.stream);
  }
  z_stream& z = deflater.stream;
  // With room for the worst case, a single Z_FINISH call can complete the stream; any other result
  // counts as failure.
  uLong bound = deflateBound(&z, static_cast<uLong>(payload.size()));
  Bytes out(12 + bound);
  z.next_in = const_cast<Bytef*>(payload.data());
  z.avail_in = static_cast<uInt>(payload.size());
  z.next_out = out.data() + 12;
  z.avail_out = static_cast<uInt>(bound);
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) return {};
  out.resize(12 + z.total_out);
  PutU16(out, 0, TypePacked);
  PutU16(out, 2, 0);
  PutI32(out, 4, static_cast<int32_t>(z.total_out));
  PutI32(out, 8, static_cast<int32_t>(payload.size()));
  return out;
}

bool Unpack(const Bytes& packed, Bytes& out) {
  // 13 is the 12-byte head plus at least one packed byte.
  if (packed.size() < 13 || U16(packed.data()) != TypePacked) return false;
  int32_t packedLength = I32(packed.data() + 4);
  int32_t plainLength = I32(packed.data() + 8);
  // Checked before the buffer is allocated, since the length comes from the sender.
  if (packedLength <= 0 || plainLength <= 0 || plainLength > MaximumFrame) return false;
  if (static_cast<size_t>(packedLength) > packed.size() - 12) return false;
  out.assign(static_cast<size_t>(plainLength), 0);
  uLongf produced = static_cast<uLongf>(plainLength);
  // A stream longer than announced fails in uncompress; a shorter one is caught by comparing the
  // produced count.
  return uncompress(out.data(), &produced, packed.data() + 12, static_cast<uLong>(packedLength)) == Z_OK &&
         produced == static_cast<uLongf>(plainLength);
}

namespace {
void DecryptBlock(const uint8_t key[8], const uint8_t in[8], uint8_t out[8]) {
  DES_cblock k;
  memcpy(k, key, 8);
  DES_key_schedule schedule;
  // The unchecked call takes any eight bytes as key, whatever their parity bits; the chained keys
  // are arbitrary block results.
  DES_set_key_unchecked(&k, &schedule);
  DES_cblock input, output;
  memcpy(input, in, 8);
  DES_ecb_encrypt(&input, &output, &schedule, DES_DECRYPT);
  memcpy(out, output, 8);
}
}  // namespace

// Each decrypted block is the key of the next, and the first half of the password goes in twice.
// The text interleaves the last two blocks as c0 b0 c1 b1 and so on.
std::string PasswordDigest(const std::string& password, const std::string& key) {
  std::string p = password.substr(0, 16);
  p.resize(16, ' ');
  uint8_t k0[8] = {0};
  // Byte 0 stays zero, so at most seven characters of the key count.
  for (size_t i = 0; i < 7 && i < key.size(); ++i) k0[i + 1] = static_cast<uint8_t>(key[i]);
  const uint8_t* p1 = reinterpret_cast<const uint8_t*>(p.data());
  const uint8_t* p2 = p1 + 8;
  uint8_t a[8], b[8], c[8];
  DecryptBlock(k0, p1, a);
  DecryptBlock(a, p2, b);
  DecryptBlock(b, p1, c);
  std::string text;
  char two[3];
  for (int i = 0; i < 8; ++i) {
    snprintf(two, sizeof two, "%02X", c[i]);
    text += two;
    snprintf(two, sizeof two, "%02X", b[i]);
    text += two;
  }
  return text;
}

// The listed kinds are answered with their own number (263 is 0x0107); any other gets 0x0102.
uint16_t LoginAnswerType(int serverKind) {
  switch (serverKind) {
    case 263:
      return 0x0107;
    case 264:
      return 0x0108;
    case 265:
      return 0x0109;
    case 266:
      return 0x010A;
    case 267:
      return 0x010B;
    case 272:
      return 0x0110;
    default:
      return 0x0102;
  }
}

Bytes DecodeLetters(const std::string& text, bool& ok) {
  Bytes out;
  ok = text.size() % 2 == 0;
  for (size_t i = 0; ok && i + 1 < text.size(); i += 2) {
    int remainder = static_cast<signed char>(text[i]) - 'A';
    int quotient = static_cast<signed char>(text[i + 1]) - 'A';
    // "PC" gives 2 * 16 + 15 = 47. Negative bytes use characters below 'A': "@@" gives -16 - 1 =
    // -17, byte 0xEF.
    int value = quotient * 16 + remainder;
    // Ends the loop after this pair, so the result is usable only when `ok` is true.
    if (value < -128 || value > 127) ok = false;
    out.push_back(static_cast<uint8_t>(static_cast<int8_t>(value)));
  }
  return out;
}

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(two, sizeof two, "%02x", p[i]);
    s += two;
  }
  return s;
}

}  // namespace quotesrv
