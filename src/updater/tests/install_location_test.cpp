/*
 * Tests the path rules of the install location and the whole move to Applications against a fake
 * process and a fake bundle host. Each move test sets up a Machine, scripts the user's answers and
 * any failures, calls run() once and then compares the returned step with what the fakes recorded.
 * The host's log holds the actions in order, so comparing it whole also proves that nothing else
 * was done. Alerts, started commands and standard error lines are recorded separately.
 */
#include "install_location.h"

#include <gtest/gtest.h>

#include "fake_bundle_host.h"
#include "fake_platform.h"

namespace quillo::updater {
namespace {

using platform::fake::FakeBundleHost;
using platform::fake::FakeProcess;

constexpr char kReplaces[] =
    "This replaces the copy you already have, so there’s only one on your Mac and it keeps itself up to date.";
constexpr char kKeepsUpToDate[] = "Quillo keeps itself up to date from there.";
const std::string kDitto = "run /usr/bin/ditto ";
const std::string kClearQuarantine = "run /usr/bin/xattr -dr com.apple.quarantine /Applications/Quillo.app";

// The inner bundle wins over the outer one, and a path that is itself a bundle counts. The
// extension has to be exactly ".app" in lower case at the end of the name: "..app" has a stem
// before it, while ".app" is a name without an extension.
TEST(FindAppBundle, TakesTheNearestComponentWithTheAppExtension) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/Applications/Quillo.app/Contents/MacOS/quillo", "/Applications/Quillo.app"},
      {"/Users/a/Downloads/Quillo.app/Contents/MacOS/quillo", "/Users/a/Downloads/Quillo.app"},
      {"/Outer.app/Contents/Inner.app/Contents/MacOS/quillo", "/Outer.app/Contents/Inner.app"},
      {"/x/Quillo.app", "/x/Quillo.app"},
      {"/x/a.b.app/quillo", "/x/a.b.app"},
      {"/x/..app/quillo", "/x/..app"},
      {"/x/.app/quillo", std::nullopt},
      {"/x/Quillo.APP/quillo", std::nullopt},
      {"/x/Quillo.app.old/quillo", std::nullopt},
      {"/x/Quillo.app./quillo", std::nullopt},
      {"/opt/quillo/bin/quillo", std::nullopt},
      {"quillo", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, bundle] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(find_app_bundle(path), bundle);
  }
}

TEST(InstallLocation, OnlyTheApplicationsFolderItselfCountsAndOnlyVolumesHaveDiskImages) {
  EXPECT_TRUE(directly_in_applications("/Applications/Quillo.app"));
  // Doubled and trailing slashes do not change the answer.
  EXPECT_TRUE(directly_in_applications("//Applications//Quillo.app/"));
  // A subfolder does not count, which is why a bundle in Utilities is still offered the move in
  // the declining test below.
  EXPECT_FALSE(directly_in_applications("/Applications/Utilities/Quillo.app"));
  EXPECT_FALSE(directly_in_applications("/Users/a/Applications/Quillo.app"));
  EXPECT_FALSE(directly_in_applications("Applications/Quillo.app"));
  EXPECT_EQ(applications_destination("/Users/a/Downloads/Quillo.app"), "/Applications/Quillo.app");

  EXPECT_EQ(disk_image_volume("/Volumes/Quillo/Quillo.app"), "/Volumes/Quillo");
  // The volume is the single component below /Volumes, spaces included, however deep the bundle
  // lies in it.
  EXPECT_EQ(disk_image_volume("/Volumes/Quillo 1.2/Sub/Quillo.app"), "/Volumes/Quillo 1.2");
  EXPECT_EQ(disk_image_volume("/Volumes"), std::nullopt);
  // /Volumes has to be at the root of the path; a folder of that name further down is no mount
  // point.
  EXPECT_EQ(disk_image_volume("/Users/a/Volumes/Quillo/Quillo.app"), std::nullopt);
}

// One simulated start of the application. The constructor puts the executable inside the given
// bundle, where find_app_bundle has to find it again; tests change the fakes before run().
struct Machine {
  explicit Machine(const std::string& bundle) { process.executable = bundle + "/Contents/MacOS/quillo"; }
  InstallStep run() { return check_install_location(process, &host, "com.quillo.mac"); }
  FakeProcess process;
  FakeBundleHost host;
};

TEST(MoveToApplications, IsNotOfferedInApplicationsOutsideABundleOrOffTheMainThread) {
  {
    Machine m("/Applications/Quillo.app");
    EXPECT_EQ(m.run(), InstallStep::Continue);
    EXPECT_TRUE(m.host.alerts.empty());
  }
  {
    Machine m("/Users/a/Downloads/Quillo.app");
    // The bundle is one that would be offered the move, so the thread alone decides this case.
    m.host.main_thread = false;
    EXPECT_EQ(m.run(), InstallStep::Continue);
    EXPECT_TRUE(m.host.alerts.empty());
  }
  {
    FakeProcess process;  // this machine: no bundle, and no bundle host
    process.executable = "/opt/quillo/bin/quillo";
    EXPECT_EQ(check_install_location(process, nullptr, "com.quillo.mac"), InstallStep::Continue);
    // The constructor would append Contents/MacOS, so the next line sets the plain path. Here a
    // host is present and the missing bundle is what prevents the offer.
    Machine m("/opt/quillo/bin");
    m.process.executable = "/opt/quillo/bin/quillo";
    EXPECT_EQ(m.run(), InstallStep::Continue);
    EXPECT_TRUE(m.host.alerts.empty());
  }
}

// Covers both halves of the "replaces" condition: a copy at the destination, and another running
// instance with nothing at the destination. Only the running instance changes the step to
// EndProcess; a copy that merely lies in Applications lets this process continue.
TEST(MoveToApplications, DecliningContinuesAloneAndEndsBesideAnotherCopy) {
  struct Case {
    const char* bundle;
    bool copy_in_applications;
    bool other_running;
    const char* informative;
    InstallStep step;
  };
  const Case cases[] = {
      {"/Users/a/Downloads/Quillo.app", false, false, kKeepsUpToDate, InstallStep::Continue},
      {"/Applications/Utilities/Quillo.app", false, false, kKeepsUpToDate, InstallStep::Continue},
      {"/Users/a/Applications/Quillo.app", true, false, kReplaces, InstallStep::Continue},
      {"/Users/a/Downloads/Quillo.app", false, true, kReplaces, InstallStep::EndProcess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundle);
    Machine m(c.bundle);
    if (c.copy_in_applications) m.host.existing.insert("/Applications/Quillo.app");
    if (c.other_running) m.host.add_running(17);
    // The single scripted answer declines the offer.
    m.host.answers = {false};
    EXPECT_EQ(m.run(), c.step);
    // Shows that the identifier given to run() is the one used to look for other instances.
    EXPECT_EQ(m.host.queried_identifier, "com.quillo.mac");
    ASSERT_EQ(m.host.alerts.size(), 1u);
    EXPECT_EQ(m.host.alerts[0].message, "Move Quillo to your Applications folder?");
    EXPECT_EQ(m.host.alerts[0].informative, c.informative);
    EXPECT_EQ(m.host.alerts[0].buttons, (std::vector<std::string>{"Move to Applications", "Not Now"}));
    EXPECT_TRUE(m.host.log.empty());  // the running copy was left alone, nothing was copied
  }
}

TEST(MoveToApplications, AcceptedFromADiskImageCopiesClearsQuarantineAndHandsOver) {
  Machine m("/Volumes/Quillo/Quillo.app");
  m.host.answers = {true};
  EXPECT_EQ(m.run(), InstallStep::EndProcess);
  // There is no "remove" entry, because nothing exists at the destination. The quarantine mark is
  // cleared after the copy and before the hand-over, so the new copy is opened without it.
  EXPECT_EQ(m.host.log, (std::vector<std::string>{kDitto + "/Volumes/Quillo/Quillo.app /Applications/Quillo.app",
                                                   kClearQuarantine, "start /bin/sh"}));
  ASSERT_EQ(m.host.started.size(), 1u);
  // With "sh -c", the argument after the script becomes $0, so "sh" fills that place and $1 to $3
  // are the process id, the new bundle and the volume. "kill -0" sends no signal and just tests
  // whether the process exists. Opening and detaching wait for it to end, since it still runs from
  // the disk image.
  EXPECT_EQ(m.host.started[0].args,
            (std::vector<std::string>{"-c",
                                      "while /bin/kill -0 \"$1\" 2>/dev/null; do /bin/sleep 0.1; done\n"
                                      "/usr/bin/open \"$2\"\n"
                                      "[ -n \"$3\" ] && /usr/bin/hdiutil detach \"$3\" -quiet",
                                      "sh", "4242", "/Applications/Quillo.app", "/Volumes/Quillo"}));
  EXPECT_TRUE(m.process.stderr_lines.empty());
}

// Two paths are at work: the copy is read from the translocated path, while the volume to detach
// comes from the path the bundle had before translocation. Mixing them up would fail one of the
// two expectations below.
TEST(MoveToApplications, ATranslocatedCopyIsCopiedFromWhereItRunsAndDetachesWhereItCameFrom) {
  const std::string translocated = "/private/var/folders/xy/T/AppTranslocation/5F1C/d/Quillo.app";
  const std::pair<std::string, std::string> cases[] = {
      {"/Volumes/Quillo/Quillo.app", "/Volumes/Quillo"},
      {"/Users/a/Downloads/Quillo.app", ""},
  };
  for (const auto& [origin, volume] : cases) {
    SCOPED_TRACE(origin);
    Machine m(translocated);
    m.host.translocated_from = origin;
    m.host.answers = {true};
    EXPECT_EQ(m.run(), InstallStep::EndProcess);
    EXPECT_EQ(m.host.log[0], kDitto + translocated + " /Applications/Quillo.app");
    ASSERT_EQ(m.host.started.size(), 1u);
    // The volume is the script's last argument. The first origin lies on a disk image; the second
    // does not, so it has no volume to detach.
    EXPECT_EQ(m.host.started[0].args.back(), volume);
  }
}

TEST(MoveToApplications, OtherCopiesAreAskedToQuitAndForcedAfterFiveSeconds) {
  Machine m("/Users/a/Downloads/Quillo.app");
  m.host.existing.insert("/Applications/Quillo.app");
  m.host.add_running(17, 3);             // quits after three tests
  m.host.add_running(18, std::nullopt);  // never quits by itself
  m.host.answers = {true};
  EXPECT_EQ(m.run(), InstallStep::EndProcess);
  // Instance 18 fails all 50 tests, and 50 waits of 100 ms make 5000 ms. The wait is shared, so
  // instance 17 adds nothing to it.
  EXPECT_EQ(m.host.slept, std::chrono::milliseconds(5000));
  // Both are asked before the waiting starts, and 17 is not forced because it has ended by then.
  // The old bundle is removed after the last instance is gone.
  EXPECT_EQ(m.host.log, (std::vector<std::string>{"terminate 17", "terminate 18", "force 18",
                                                   "remove /Applications/Quillo.app",
                                                   kDitto + "/Users/a/Downloads/Quillo.app /Applications/Quillo.app",
                                                   kClearQuarantine, "start /bin/sh"}));

  Machine quick("/Users/a/Downloads/Quillo.app");
  quick.host.add_running(17, 2);
  quick.host.answers = {true};
  EXPECT_EQ(quick.run(), InstallStep::EndProcess);
  // The first two tests find it running and each is followed by a 100 ms sleep; the third ends the
  // loop.
  EXPECT_EQ(quick.host.slept, std::chrono::milliseconds(200));
  // Entry 0 is the request to quit. No "force" and no "remove" come between it and the copy, as
  // the instance ended by itself and the destination is empty.
  EXPECT_EQ(quick.host.log[1], kDitto + "/Users/a/Downloads/Quillo.app /Applications/Quillo.app");
}

// Makes the move fail at the removal, at the copy command's exit status and at its start. The last
// case repeats the second with another instance running, which alone turns Continue into
// EndProcess.
TEST(MoveToApplications, AFailedMoveSaysSoAndStaysUnlessAnotherCopyWasEnded) {
  struct Case {
    const char* name;
    bool old_copy_stays;
    std::optional<int> ditto_status;  // none: ditto cannot start
    bool other_running;
    std::string line;
    InstallStep step;
  };
  const Case cases[] = {
      {"old copy stays", true, 0, false, "move to Applications failed: removing old copy: Permission denied",
       InstallStep::Continue},
      {"copy fails", false, 1, false, "move to Applications failed: /usr/bin/ditto exited with exit status: 1",
       InstallStep::Continue},
      {"copy cannot start", false, std::nullopt, false, "move to Applications failed: No such file or directory",
       InstallStep::Continue},
      {"copy fails beside another copy", false, 1, true,
       "move to Applications failed: /usr/bin/ditto exited with exit status: 1", InstallStep::EndProcess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m("/Users/a/Downloads/Quillo.app");
    // Present in every case, so the removal step is always reached. When it is refused, the
    // function returns before ditto runs and the status set for ditto plays no part.
    m.host.existing.insert("/Applications/Quillo.app");
    if (c.old_copy_stays) m.host.refuse_remove = "Permission denied";
    if (c.ditto_status) m.host.exit_statuses["/usr/bin/ditto"] = *c.ditto_status;
    if (!c.ditto_status) m.host.start_errors["/usr/bin/ditto"] = "No such file or directory";
    if (c.other_running) m.host.add_running(17);
    m.host.answers = {true};
    EXPECT_EQ(m.run(), c.step);
    EXPECT_EQ(m.process.stderr_lines, std::vector<std::string>{c.line});
    // The first alert is the offer and the second reports the failure. One scripted answer is
    // enough for the test, as the code ignores the result of the second alert.
    ASSERT_EQ(m.host.alerts.size(), 2u);
    EXPECT_EQ(m.host.alerts[1].message, "Couldn’t move Quillo");
    EXPECT_EQ(m.host.alerts[1].informative,
              "Drag Quillo into your Applications folder, replacing the old copy, then open it from there.");
    EXPECT_EQ(m.host.alerts[1].buttons, std::vector<std::string>{"OK"});
    // After a failed copy nothing may be handed over, since the script would open the destination.
    EXPECT_TRUE(m.host.started.empty());
  }
}

// Clearing the quarantine mark and starting the shell are both made to fail. The code discards
// both results, so the step is still EndProcess, nothing is printed and the offer stays the only
// alert.
TEST(MoveToApplications, FailuresAfterTheCopyDoNotStopTheHandOver) {
  Machine m("/Users/a/Downloads/Quillo.app");
  m.host.exit_statuses["/usr/bin/xattr"] = 1;
  m.host.start_errors["/bin/sh"] = "Resource temporarily unavailable";
  m.host.answers = {true};
  EXPECT_EQ(m.run(), InstallStep::EndProcess);
  EXPECT_TRUE(m.process.stderr_lines.empty());
  EXPECT_EQ(m.host.alerts.size(), 1u);
}

}  // namespace
}  // namespace quillo::updater
