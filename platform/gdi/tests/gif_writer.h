#pragma once
// GIF files for tests: a four-colour global table and full-screen frames,
// each with its graphic control (delay, transparent index, disposal). The
// image data uses literal codes only, a clear code before every pair, so the
// code size stays at three bits.
#include <stdint.h>

#include <string>
#include <vector>

namespace giftest {

struct Frame {
  std::vector<uint8_t> indices;  // width * height, 0 to 3
  int delayCs = 10;              // hundredths of a second
  int transparent = -1;
  int disposal = 0;
};

inline void Word(std::string& out, int value) {
  out += char(value & 0xFF);
  out += char((value >> 8) & 0xFF);
}

inline std::string Write(int width, int height, const uint32_t (&rgb)[4], const std::vector<Frame>& frames) {
  std::string out = "GIF89a";
  Word(out, width);
  Word(out, height);
  out += char(0x80 | 0x01);  // a global table of four colours
  out += char(0);
  out += char(0);
  for (uint32_t colour : rgb) {
    out += char((colour >> 16) & 0xFF);
    out += char((colour >> 8) & 0xFF);
    out += char(colour & 0xFF);
  }
  for (const Frame& frame : frames) {
    out += "\x21\xF9\x04";
    out += char(((frame.disposal & 7) << 2) | (frame.transparent >= 0 ? 1 : 0));
    Word(out, frame.delayCs);
    out += char(frame.transparent >= 0 ? frame.transparent : 0);
    out += char(0);
    out += char(0x2C);
    Word(out, 0);
    Word(out, 0);
    Word(out, width);
    Word(out, height);
    out += char(0);
    out += char(2);  // the minimum code size
    std::vector<uint8_t> packed;
    uint32_t bits = 0;
    int held = 0;
    auto code = [&](int value) {
      bits |= uint32_t(value) << held;
      held += 3;
      while (held >= 8) {
        packed.push_back(uint8_t(bits & 0xFF));
        bits >>= 8;
        held -= 8;
      }
    };
    for (size_t i = 0; i < frame.indices.size(); ++i) {
      if (i % 2 == 0) code(4);  // clear
      code(frame.indices[i] & 3);
    }
    code(5);  // end
    if (held > 0) packed.push_back(uint8_t(bits & 0xFF));
    for (size_t at = 0; at < packed.size(); at += 255) {
      const size_t n = packed.size() - at < 255 ? packed.size() - at : 255;
      out += char(n);
      out.append(reinterpret_cast<const char*>(packed.data() + at), n);
    }
    out += char(0);
  }
  out += char(0x3B);
  return out;
}

}  // namespace giftest
