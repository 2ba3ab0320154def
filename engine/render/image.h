// RGBA8 pictures read back from the GPU, rows top to bottom (as image files keep them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace qs {

class Storage;

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Colour of a pixel, (x, y) from the top-left, each channel in [0, 1].
  Vec4 At(int x, int y) const;
  // Mean colour over a rectangle given as fractions of the picture, from the top-left.
  Vec4 Mean(float x0, float y0, float x1, float y1) const;
};

// PNG file bytes of an image.
std::string EncodePng(const Image& image);
// Writes a PNG through the storage that holds the file's folder; false with a reason.
bool WritePng(const Image& image, const std::string& path, std::string* error);

}  // namespace qs
