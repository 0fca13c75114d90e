#pragma once
// Template images where no system tints them.
#include "menus.h"

namespace quillo::platform {

// A template image carries its shape in the alpha channel and leaves the colour to the system,
// which matches it to the panel. Where nothing does that and the panel may be light or dark, the
// shape is drawn light inside a dark outline: the fill reads on a dark panel, the outline on a
// light one. Same size; the outline adds about a pixel around the shape.
StatusImage outline_template_image(const StatusImage& image);

}  // namespace quillo::platform
