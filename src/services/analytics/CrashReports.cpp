/*
 * Carries a crash from one run to the next. Install prepares the dump path and the signal
 * handlers, and a fatal signal then writes raw frames to that path. In a later run Pending turns
 * the dump into a readable report without removing it, and UploadPending stores the report in the
 * database and deletes the file once the write is confirmed.
 */
#include "services/analytics/CrashReports.h"

#include <boost/stacktrace.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <csignal>
#include <cstring>
#include <fstream>

Q_LOGGING_CATEGORY(lcCrash, "tavu.crash")

namespace tavu {

namespace {

// Filled before any signal can arrive; the handler only reads it.
char g_dumpPath[4096] = {};

// The default action is restored first, so the same signal arriving during the dump does not enter
// this handler again. Raising it afterwards lets the process still end by the original signal.
void onFatalSignal(int signal) {
    std::signal(signal, SIG_DFL);
    boost::stacktrace::safe_dump_to(g_dumpPath);
    std::raise(signal);
}

QString dumpPath(const QString& folder) {
    return QDir(folder).filePath(QLatin1String(CrashReports::kDumpFile));
}

}  // namespace

void CrashReports::Install(const QString& profileFolder) {
    const QByteArray path = QFile::encodeName(dumpPath(profileFolder));
    // The terminating zero needs a place too, so the longest path that fits is 4095 bytes. A
    // longer one leaves the handlers uninstalled.
    if (std::size_t(path.size()) >= sizeof g_dumpPath) {
        qCWarning(lcCrash) << "the profile's path is too long for crash dumps";
        return;
    }
    // The path must be in place before the handlers are registered, because the handler takes it
    // from this buffer and does not build it.
    std::memcpy(g_dumpPath, path.constData(), std::size_t(path.size()) + 1);
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        std::signal(signal, &onFatalSignal);
}

std::optional<CrashReports::Report> CrashReports::Pending(const QString& profileFolder) {
    const QString file = dumpPath(profileFolder);
    const QFileInfo info(file);
    if (!info.exists())
        return std::nullopt;
    std::ifstream in(QFile::encodeName(file).constData(), std::ios::binary);
    const boost::stacktrace::stacktrace frames = boost::stacktrace::stacktrace::from_dump(in);
    Report report;
    // The id depends only on the file's modification time and size: 512 bytes last modified at
    // second 1700000000 give "crash-1700000000-512".
    report.dumpId = QStringLiteral("crash-%1-%2")
                        .arg(info.lastModified().toSecsSinceEpoch())
                        .arg(info.size())
                        .toStdString();
    report.frames = frames ? boost::stacktrace::to_string(frames) : std::string("(no frames)");
    return report;
}

void CrashReports::UploadPending(const QString& profileFolder, const rtdb::DatabaseReference& root,
                                 const std::string& uid, const std::string& userId, const QString& version,
                                 std::function<void(bool)> done) {
    const auto report = Pending(profileFolder);
    if (!report || uid.empty()) {
        if (done)
            done(false);
        return;
    }
    // "time" is the moment of the upload; the time of the crash survives in the dump id.
    const nlohmann::json record{{"dumpId", report->dumpId},
                                {"userId", userId},
                                {"version", version.toStdString()},
                                {"time", QDateTime::currentSecsSinceEpoch()},
                                {"frames", report->frames}};
    const QString file = dumpPath(profileFolder);
    root.child(std::string(kReportsNode) + "/" + uid + "/" + report->dumpId)
        .setValue(record, [file, done, id = report->dumpId](const rtdb::DatabaseError* error) {
            if (error) {
                qCInfo(lcCrash).noquote() << "crash report" << QString::fromStdString(id)
                                          << "kept for later:" << QString::fromStdString(error->message);
                if (done)
                    done(false);
                return;
            }
            QFile::remove(file);
            qCInfo(lcCrash).noquote() << "crash report" << QString::fromStdString(id) << "uploaded";
            if (done)
                done(true);
        });
}

}  // namespace tavu
