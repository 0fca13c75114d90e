/*
 * Redraws a shape given by its alpha channel in two greys. Each output pixel lays the source
 * alpha, as light fill, over the largest alpha in its 3x3 neighbourhood, as dark outline. The
 * source colours are never read, and the result is no longer marked as a template.
 */
#include "template_image.h"

#include <algorithm>
#include <cstddef>

namespace quillo::platform {
namespace {

constexpr std::uint8_t kFill = 0xf2;
constexpr std::uint8_t kOutline = 0x1e;

// Outside the image counts as transparent, so the neighbourhood scan may run past the edges.
std::uint8_t alpha_at(const StatusImage& image, int column, int row) {
  if (column < 0 || row < 0 || column >= image.width || row >= image.height) return 0;
  return image.rgba[(static_cast<std::size_t>(row) * image.width + column) * 4 + 3];
}

// The shape grown by one pixel in every direction, diagonals included.
std::uint8_t outline_alpha(const StatusImage& image, int column, int row) {
  std::uint8_t widest = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) widest = std::max(widest, alpha_at(image, column + dx, row + dy));
  }
  return widest;
}

}  // namespace

StatusImage outline_template_image(const StatusImage& image) {
  StatusImage drawn{image.width, image.height, std::vector<std::uint8_t>(image.rgba.size(), 0), false};
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      // The light shape laid over its dark outline ("over" compositing, alphas out of 255).
      const int fill = alpha_at(image, column, row);
      // With fill 100 beside a solid pixel, the outline adds 255 * 155 / 255 = 155, giving alpha
      // 255 and grey 28977 / 255 = 113.
      const int outline = outline_alpha(image, column, row) * (255 - fill) / 255;
      const int alpha = fill + outline;
      // The buffer starts zeroed, so skipping leaves the pixel transparent and avoids dividing by
      // zero below.
      if (alpha == 0) continue;
      const auto colour = static_cast<std::uint8_t>((kFill * fill + kOutline * outline + alpha / 2) / alpha);
      std::uint8_t* pixel = &drawn.rgba[(static_cast<std::size_t>(row) * image.width + column) * 4];
      pixel[0] = pixel[1] = pixel[2] = colour;
      pixel[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return drawn;
}

}  // namespace quillo::platform
