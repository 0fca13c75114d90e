#pragma once
#include "app_context.h"

namespace quillo::config {

// 32 x 32 RGBA: the cassette mark, drawn rather than stored so it needs no decoder.
Icon default_window_icon();

}  // namespace quillo::config
