#pragma once
// The updater facility: asks the update server for its latest release and installs it.
#include <optional>
#include <string>

#include "result.h"

namespace quillo::updater {

struct AnnouncedUpdate {
  std::string version;         // as the update server wrote it
  std::string url;             // of the release archive
  std::string signature_file;  // the text of the archive's minisign signature file
};

class UpdateFacility {
 public:
  virtual ~UpdateFacility() = default;
  // The running application's version, from the built-in configuration.
  virtual std::string running_version() const = 0;
  // The announced release when it is newer than the running version, none when it is not.
  virtual Result<std::optional<AnnouncedUpdate>> check() = 0;
  // Downloads the release's archive and installs it, only once its signature has verified.
  virtual Result<void> download_and_install(const AnnouncedUpdate& update) = 0;
};

}  // namespace quillo::updater
