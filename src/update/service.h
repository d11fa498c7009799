// The update service as the update check uses it: ask for a newer release,
// download its package (the service verifies the signature before it hands
// the bytes back) and install the package. Builds with automatic updates set
// up provide one; the delivered build has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace update {

// A newer release as the service offers it. The check reads only its version
// and hands it back to the service for the download and the installation.
struct Update {
  std::string version;
};

class UpdateService {
 public:
  virtual ~UpdateService() = default;

  // An error with the service's own description, nothing when no newer
  // release exists, or the offered release.
  virtual common::Result<std::optional<Update>> check() = 0;
  // The package's bytes, only once its signature has been verified against
  // the configured public key; a signature that does not verify is an error.
  virtual common::Result<std::vector<std::uint8_t>> download(const Update& update) = 0;
  // Installs the downloaded package; runs on the calling thread.
  virtual common::Result<void> install(const Update& update,
                                       const std::vector<std::uint8_t>& package) = 0;
};

}  // namespace update
