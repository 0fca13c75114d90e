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
  // Without a GPU, OpenGL is a software rasterizer. On it the web engine takes its GPU path,
  // and every frame goes through that rasterizer as a new texture the size of the window:
  // slower opens, and a browser heap left fragmented. With the software scene graph the engine
  // draws on its own software path instead.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace quillo::platform::qt
