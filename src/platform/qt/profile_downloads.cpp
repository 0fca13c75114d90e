/*
 * Connects a web profile's download requests to the application's handlers. For each request,
 * place picks a path or refuses; an accepted download is saved there, and once it finishes, done
 * receives the outcome built from its final state.
 */
#include "profile_downloads.h"

#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace quillo::platform::qt {
namespace {

DownloadOutcome outcome_of(const QWebEngineDownloadRequest& download, const std::string& path) {
  if (download.state() == QWebEngineDownloadRequest::DownloadCompleted) return {path, true, ""};
  std::string failure = download.interruptReasonString().toStdString();
  if (failure.empty()) failure = "cancelled";
  return {path, false, failure};
}

}  // namespace

// The connection keeps copies of the handlers but only a reference to app, which must outlive it.
void route_downloads(QWebEngineProfile& profile, AppHandle& app, DownloadHandler place, DownloadDoneHandler done) {
  QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                   [&app, place, done](QWebEngineDownloadRequest* download) {
                     // A download not accepted before this returns is refused.
                     if (!place) return;
                     Result<std::string> path =
                         place(app, DownloadRequest{download->suggestedFileName().toStdString()});
                     if (!path) return;
                     const QFileInfo target(QString::fromStdString(*path));
                     // For a chosen path of /a/b.pdf the directory is /a and the file name b.pdf;
                     // a relative path resolves against the working directory.
                     download->setDownloadDirectory(target.absolutePath());
                     download->setDownloadFileName(target.fileName());
                     QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download,
                                      [&app, download, done, path = *path] {
                                        if (download->isFinished() && done) done(app, outcome_of(*download, path));
                                      });
                     // Comes last because Qt takes the directory and file name only before a
                     // download is accepted.
                     download->accept();
                   });
}

}  // namespace quillo::platform::qt
