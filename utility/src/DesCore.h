#pragma once
// Single-DES block primitive shared by the DES and triple-DES helpers. The
// key schedule is kept one bit per byte: the two 28-bit halves and the 16
// round keys of 48 bits. Internal to the library.
namespace utility_des {

struct Schedule {
  unsigned char C[28];
  unsigned char D[28];
  unsigned char K[16][48];
};

// Builds the schedule of an 8-byte key (most significant bit of the first
// byte first; parity bits ignored).
void BuildSchedule(const unsigned char key[8], unsigned char C[28], unsigned char D[28], unsigned char K[16][48]);
void BuildSchedule(const unsigned char key[8], Schedule& s);
// Enciphers or deciphers one 8-byte block.
void CryptBlock(const unsigned char K[16][48], const unsigned char in[8], unsigned char out[8], bool encipher);

}  // namespace utility_des
