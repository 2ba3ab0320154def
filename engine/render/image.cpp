/*
 * Samples colours from RGBA8 pictures and saves them as PNG files. Mean averages pixels through
 * At, while WritePng hands the bytes from EncodePng to a FileStorage opened on the target folder.
 * All of it relies on rgba holding width * height * 4 bytes.
 */
#include "engine/render/image.h"

#include <stb/stb_image_write.h>

#include <algorithm>

#include "engine/services/storage.h"

namespace qs {

// The pixel must lie inside the picture. At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4
// = 92.
Vec4 Image::At(int x, int y) const {
  const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// Needs a non-empty picture. The end is exclusive and at least one past the start, so the divisor
// is never 0: at width 100, 0.25 to 0.5 covers columns 25 to 49, and 1 to 1 covers column 99.
Vec4 Image::Mean(float x0, float y0, float x1, float y1) const {
  const int ax = std::clamp(int(x0 * float(width)), 0, width - 1);
  const int ay = std::clamp(int(y0 * float(height)), 0, height - 1);
  const int bx = std::clamp(int(x1 * float(width)), ax + 1, width);
  const int by = std::clamp(int(y1 * float(height)), ay + 1, height);
  Vec4 sum(0.0f);
  for (int y = ay; y < by; ++y)
    for (int x = ax; x < bx; ++x) sum += At(x, y);
  return sum / float((bx - ax) * (by - ay));
}

std::string EncodePng(const Image& image) {
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
      },
      &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
  return out;
}

bool WritePng(const Image& image, const std::string& path, std::string* error) {
  if (image.width <= 0 || image.height <= 0) {
    *error = "nothing to write: the picture is empty";
    return false;
  }
  const size_t slash = path.rfind('/');
  // "a/b.png" splits into "a" and "b.png"; "/b.png" leaves an empty folder, which becomes "/"
  // below.
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    *error = "not a file name: " + path;
    return false;
  }
  FileStorage storage(dir.empty() ? "/" : dir);
  if (!storage.WriteDurable(name, EncodePng(image), error)) {
    *error = "cannot write " + path + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace qs
