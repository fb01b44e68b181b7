#pragma once
// GIF images (87a and 89a) decoded into the frames of their animation, each
// composed on the image's logical screen as the frame's graphic control
// asks (transparent index, disposal to background or to the previous frame),
// with its delay. Pixels are 0xAARRGGBB, top row first; a transparent pixel
// of the screen has alpha 0. Input of any kind is read within its bounds.
#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace platform {

struct GifFrame {
  std::vector<uint32_t> pixels;  // width * height
  unsigned delayMs = 0;          // 0: none given
};

struct GifImage {
  int width = 0, height = 0;
  std::vector<GifFrame> frames;
};

// False when the data is not a GIF or holds no whole frame; a file cut short
// keeps the frames read before the cut. A screen wider or higher than 4096
// pixels is refused; frames beyond 32 Mi pixels in all are dropped.
bool DecodeGif(const void* data, size_t size, GifImage& out);

}  // namespace platform
