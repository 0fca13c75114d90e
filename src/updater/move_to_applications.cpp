/*
 * Offers to move a running bundle into the Applications folder and carries the move out.
 * check_install_location drives it: it lets the process go on when there is nothing to offer, and
 * otherwise asks the user, ends the other instances, replaces the bundle at the destination and
 * starts a shell that opens the new copy. The returned step tells the caller whether this process
 * goes on or ends. The order matters: the others are ended before the bundle is replaced, and the
 * shell waits for this process to be gone.
 */
#include <memory>

#include "install_location.h"

namespace quillo::updater {
namespace {

using platform::BundleHost;
using platform::RunningApplication;
using Instances = std::vector<std::shared_ptr<RunningApplication>>;

constexpr int kQuitTests = 50;
constexpr auto kQuitTestInterval = std::chrono::milliseconds(100);

Instances other_instances(BundleHost& host, const std::string& bundle_identifier) {
  const int own = host.process_id();
  Instances others;
  for (auto& instance : host.running_applications(bundle_identifier)) {
    // Keeps this process off the list, whose members end_instances asks to quit and may force.
    if (instance->process_id() != own) others.push_back(std::move(instance));
  }
  return others;
}

bool offer_move(BundleHost& host, bool replaces_a_copy) {
  return host.show_alert({"Move Quillo to your Applications folder?",
                          replaces_a_copy ? "This replaces the copy you already have, so there’s only one on your "
                                            "Mac and it keeps itself up to date."
                                          : "Quillo keeps itself up to date from there.",
                          {"Move to Applications", "Not Now"}});
}

// Asks each to quit, gives them 5 seconds together, then forces those still running.
void end_instances(BundleHost& host, const Instances& instances) {
  for (const auto& instance : instances) instance->terminate();
  for (int test = 0; test < kQuitTests; ++test) {
    // With no instances the first test passes and nothing sleeps. Otherwise 50 tests, each
    // followed by 100 ms, make up the 5 seconds that all instances share.
    bool all_ended = true;
    for (const auto& instance : instances) all_ended = all_ended && instance->is_terminated();
    if (all_ended) break;
    host.sleep_for(kQuitTestInterval);
  }
  for (const auto& instance : instances) {
    if (!instance->is_terminated()) instance->force_terminate();
  }
}

// Copies from where the process runs: under App Translocation that is the read-only copy, which
// holds the same bundle.
Result<void> copy_bundle(BundleHost& host, const std::string& bundle, const std::string& destination) {
  // ditto merges into a directory that already exists, so files of the old bundle would survive in
  // the new one without this removal.
  if (host.exists(destination)) {
    if (Result<void> removed = host.remove_all(destination); !removed) {
      return Error{"removing old copy: " + removed.error()};
    }
  }
  const std::string ditto = "/usr/bin/ditto";
  Result<int> copied = host.run_command(ditto, {bundle, destination});
  // An error here means the command gave no exit status, for instance because it could not start;
  // a status other than 0 means it ran and failed.
  if (!copied) return Error{copied.error()};
  if (*copied != 0) return Error{ditto + " exited with exit status: " + std::to_string(*copied)};
  return {};
}

}  // namespace

InstallStep check_install_location(platform::Process& process, BundleHost* host, const std::string& bundle_identifier) {
  const std::optional<std::string> bundle = find_app_bundle(process.executable_path());
  if (bundle && directly_in_applications(*bundle)) return InstallStep::Continue;
  if (host == nullptr || !bundle || !host->on_main_thread()) return InstallStep::Continue;

  const std::string destination = applications_destination(*bundle);
  const Instances others = other_instances(*host, bundle_identifier);
  // Beside another instance, declining ends this process so that two do not run on together. A
  // failed copy returns the same step, although the others have been ended by then.
  const InstallStep when_staying = others.empty() ? InstallStep::Continue : InstallStep::EndProcess;
  if (!offer_move(*host, host->exists(destination) || !others.empty())) return when_staying;

  // Only tells which disk image to detach once the moved copy runs.
  const std::string launch_location = host->untranslocated_path(*bundle).value_or(*bundle);
  end_instances(*host, others);
  if (Result<void> copied = copy_bundle(*host, *bundle, destination); !copied) {
    process.print_to_stderr("move to Applications failed: " + copied.error());
    host->show_alert({"Couldn’t move Quillo",
                      "Drag Quillo into your Applications folder, replacing the old copy, then open it from there.",
                      {"OK"}});
    return when_staying;
  }
  (void)host->run_command("/usr/bin/xattr", {"-dr", "com.apple.quarantine", destination});
  // Derived from launch_location, since a translocated path does not lie on the mounted image:
  // /Volumes/Quillo/Quillo.app gives /Volumes/Quillo.
  const std::string volume = disk_image_volume(launch_location).value_or("");
  (void)host->start_detached("/bin/sh", hand_over_arguments(host->process_id(), destination, volume));
  return InstallStep::EndProcess;
}

}  // namespace quillo::updater
