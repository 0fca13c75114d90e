#include "scene_graph_choice.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>
#include <string>
#include <system_error>

namespace quillo::platform::qt {

bool has_render_node(const std::filesystem::path& devices) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(devices, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void choose_scene_graph(const std::filesystem::path& devices) {
  if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) return;
  if (has_render_node(devices)) return;
  // Without a GPU, Chromium draws each frame on the CPU already. Composing it through OpenGL
  // would hand it to a software rasterizer as a new texture every frame: a copy that slows every
  // frame down, and a 3 MB block a frame that leaves the browser process's heap fragmented.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace quillo::platform::qt
