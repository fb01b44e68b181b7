// The GIF decoder: blocks, colour tables, LZW image data, interlacing and
// the graphic control extension.
#include "platform/gif.h"

#include <string.h>

namespace platform {
namespace {

// Bounds on what a file can make us hold: the screen's side, and the pixels
// of all kept frames together (each frame is a whole screen).
constexpr int MaxSide = 4096;
constexpr size_t MaxKeptPixels = size_t(32) << 20;
constexpr int MaxCodes = 4096;

// A cursor over the caller's bytes, which it borrows and does not copy. Reads check the remaining
// length first and leave `at` alone when the data runs short; SubBlocks can fail part way, with
// earlier blocks already consumed.
struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  // Tests at <= size and then subtracts, so a huge n cannot wrap the sum.
  bool Has(size_t n) const { return at <= size && size - at >= n; }
  bool Byte(uint8_t& out) {
    if (!Has(1)) return false;
    out = data[at++];
    return true;
  }
  bool Word(int& out) {
    if (!Has(2)) return false;
    out = data[at] | (data[at + 1] << 8);
    at += 2;
    return true;
  }
  bool Skip(size_t n) {
    if (!Has(n)) return false;
    at += n;
    return true;
  }
  // The data of a run of sub-blocks, appended to `out` (null: skipped).
  bool SubBlocks(std::vector<uint8_t>* out) {
    for (;;) {
      uint8_t length = 0;
      if (!Byte(length)) return false;
      if (length == 0) return true;
      if (!Has(length)) return false;
      if (out) out->insert(out->end(), data + at, data + at + length);
      at += length;
    }
  }
};

// Reads three bytes per entry, red first, into opaque 0xAARRGGBB values. Neither the table nor the
// cursor changes when the data is too short.
bool ColourTable(Reader& in, int entries, std::vector<uint32_t>& table) {
  if (!in.Has(size_t(entries) * 3)) return false;
  table.resize(size_t(entries));
  for (int i = 0; i < entries; ++i) {
    const uint8_t* p = in.data + in.at + i * 3;
    table[size_t(i)] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  in.at += size_t(entries) * 3;
  return true;
}

// The colour indices of `count` pixels; fewer when the data ends early.
void Lzw(const std::vector<uint8_t>& data, int minimum, size_t count, std::vector<uint8_t>& out) {
  out.clear();
  if (minimum < 1 || minimum > 11) return;
  // For minimum 2 the colours are codes 0 to 3, clear is 4, end is 5, the first free entry is 6
  // and codes start 3 bits wide.
  const int clear = 1 << minimum, end = clear + 1;
  std::vector<uint16_t> prefix(MaxCodes);
  std::vector<uint8_t> suffix(MaxCodes), stack(MaxCodes + 1);
  for (int i = 0; i < clear; ++i) suffix[size_t(i)] = uint8_t(i);
  int size = minimum + 1, next = end + 1, previous = -1;
  uint8_t first = 0;
  uint32_t bits = 0;
  int held = 0;
  size_t at = 0;
  while (out.size() < count) {
    // Codes are packed from the low bit up, so new bytes go in above the bits still held. At most
    // 11 bits are held before a byte is added, so 32 bits are enough.
    while (held < size && at < data.size()) {
      bits |= uint32_t(data[at++]) << held;
      held += 8;
    }
    if (held < size) return;
    int code = int(bits & ((1u << size) - 1));
    bits >>= size;
    held -= size;
    if (code == clear) {
      size = minimum + 1;
      next = end + 1;
      previous = -1;
      continue;
    }
    if (code == end) return;
    if (previous < 0) {
      if (code >= clear) return;  // must start with a colour
      out.push_back(uint8_t(code));
      previous = code;
      first = uint8_t(code);
      continue;
    }
    int in = code;
    size_t depth = 0;
    if (code > next || (code == next && next >= MaxCodes)) return;
    // The code that this very step defines: its string is the previous one followed by that
    // string's first colour. That colour is stacked now because the stack is emptied backwards.
    if (code == next) {
      stack[depth++] = first;
      code = previous;
    }
    while (code >= clear) {
      if (depth >= stack.size() || code >= MaxCodes) return;
      stack[depth++] = suffix[size_t(code)];
      code = prefix[size_t(code)];
    }
    first = uint8_t(code);
    stack[depth++] = first;
    while (depth > 0 && out.size() < count) out.push_back(stack[--depth]);
    if (next < MaxCodes) {
      prefix[size_t(next)] = uint16_t(previous);
      suffix[size_t(next)] = first;
      ++next;
      // Codes widen once the next free entry no longer fits: when next reaches 8, 3-bit codes
      // become 4-bit. At 12 bits the width stays, and a full table takes no more entries until a
      // clear.
      if (next == (1 << size) && size < 12) ++size;
    }
    previous = in;
  }
}

// The row of the image that the n-th decoded row goes to.
int InterlacedRow(int n, int height) {
  static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  // For height 10 the passes hold 2, 1, 2 and 5 rows, so n = 3 skips the first two passes and
  // lands on row 2.
  for (int pass = 0; pass < 4; ++pass) {
    const int rows = height > start[pass] ? (height - start[pass] + step[pass] - 1) / step[pass] : 0;
    if (n < rows) return start[pass] + n * step[pass];
    n -= rows;
  }
  return -1;
}

}  // namespace

bool DecodeGif(const void* bytes, size_t size, GifImage& out) {
  out = GifImage();
  Reader in{static_cast<const uint8_t*>(bytes), bytes ? size : 0};
  if (!in.Has(13) || (memcmp(in.data, "GIF87a", 6) != 0 && memcmp(in.data, "GIF89a", 6) != 0)) return false;
  in.at = 6;
  int width = 0, height = 0;
  uint8_t packed = 0, background = 0, aspect = 0;
  // These reads cannot fail, as the 13 bytes of signature and screen header were checked above.
  in.Word(width);
  in.Word(height);
  in.Byte(packed);
  in.Byte(background);
  in.Byte(aspect);
  if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return false;
  std::vector<uint32_t> global;
  if ((packed & 0x80) && !ColourTable(in, 2 << (packed & 7), global)) return false;
  out.width = width;
  out.height = height;
  const size_t pixels = size_t(width) * size_t(height);
  std::vector<uint32_t> screen(pixels, 0), saved;
  // Set by a control extension for the image that follows, and reset once that frame is kept.
  int transparent = -1, disposal = 0;
  unsigned delay = 0;
  // Running out of data or meeting an unknown block ends the loop rather than failing, so the
  // frames decoded so far are still returned.
  for (;;) {
    uint8_t kind = 0;
    if (!in.Byte(kind) || kind == 0x3B) break;
    if (kind == 0x21) {
      uint8_t label = 0;
      if (!in.Byte(label)) break;
      if (label == 0xF9) {
        std::vector<uint8_t> control;
        if (!in.SubBlocks(&control)) break;
        if (control.size() >= 4) {
          disposal = (control[0] >> 2) & 7;
          transparent = (control[0] & 1) ? control[3] : -1;
          // The delay is stored in hundredths of a second, so 10 becomes 100 ms.
          delay = unsigned(control[1] | (control[2] << 8)) * 10u;
        }
      } else if (!in.SubBlocks(nullptr)) {
        break;
      }
      continue;
    }
    if (kind != 0x2C) break;
    int left = 0, top = 0, w = 0, h = 0;
    uint8_t flags = 0, minimum = 0;
    if (!in.Word(left) || !in.Word(top) || !in.Word(w) || !in.Word(h) || !in.Byte(flags)) break;
    std::vector<uint32_t> local;
    if ((flags & 0x80) && !ColourTable(in, 2 << (flags & 7), local)) break;
    std::vector<uint8_t> data;
    if (!in.Byte(minimum) || !in.SubBlocks(&data)) break;
    const std::vector<uint32_t>& table = local.empty() ? global : local;
    if (w <= 0 || h <= 0) continue;
    std::vector<uint8_t> indices;
    Lzw(data, minimum, size_t(w) * size_t(h), indices);
    // Saved before drawing, so that disposal 3 can put the screen back once the frame has been
    // copied.
    if (disposal == 3) saved = screen;
    // Only the indices that were decoded are drawn; pixels missing from short data keep what the
    // screen showed. Transparent, off-screen and out-of-table pixels are skipped as well.
    for (size_t i = 0; i < indices.size(); ++i) {
      const int row = (flags & 0x40) ? InterlacedRow(int(i / size_t(w)), h) : int(i / size_t(w));
      const int x = left + int(i % size_t(w)), y = top + row;
      const int index = indices[i];
      if (row < 0 || x >= width || y >= height || index == transparent || size_t(index) >= table.size()) continue;
      screen[size_t(y) * size_t(width) + size_t(x)] = table[size_t(index)];
    }
    if ((out.frames.size() + 1) * pixels > MaxKeptPixels) break;
    GifFrame frame;
    frame.pixels = screen;
    frame.delayMs = delay;
    out.frames.push_back(std::move(frame));
    // Disposal touches only the working screen for the next frame: 2 clears the image's rectangle
    // to transparent, 3 brings back the saved screen.
    if (disposal == 2) {
      for (int y = top; y < top + h && y < height; ++y)
        for (int x = left; x < left + w && x < width; ++x) screen[size_t(y) * size_t(width) + size_t(x)] = 0;
    } else if (disposal == 3 && saved.size() == pixels) {
      screen = saved;
    }
    transparent = -1;
    disposal = 0;
    delay = 0;
  }
  return !out.frames.empty();
}

}  // namespace platform
