#pragma once
// Which renderer composes the web views' frames in the application's windows.
#include <filesystem>

namespace quillo::platform::qt {

// True when the directory of direct-rendering devices (/dev/dri on Linux) holds a render node,
// the device a driver with 3D acceleration offers. Display-only devices ("card0" of a plain
// framebuffer) do not count.
bool has_render_node(const std::filesystem::path& devices);

// Chooses the software scene graph where the machine has no render node, unless the user chose
// a scene graph through QT_QUICK_BACKEND. Must run before the first web view is made.
void choose_scene_graph(const std::filesystem::path& devices);

}  // namespace quillo::platform::qt
