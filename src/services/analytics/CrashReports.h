#pragma once

// Crash reports: a fatal signal writes the raw stack frames to the profile
// (async-signal-safe); the next start turns them into text and appends the
// report to "crashReports/<uid>", removing the dump only once that write
// succeeded. A report keeps its dump's id, so a repeated upload of the same
// dump lands on the same record.

#include "platform/rtdb/Database.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace tavu {

class CrashReports {
public:
    CrashReports() = delete;
    static constexpr const char* kDumpFile = "crash.dump";
    static constexpr const char* kReportsNode = "crashReports";

    // Fatal signals from now on leave a dump in `profileFolder`.
    static void Install(const QString& profileFolder);

    struct Report {
        std::string dumpId;
        std::string frames;  // one line a frame, with function, file and line where known
    };
    // The last run's crash, if it left one.
    static std::optional<Report> Pending(const QString& profileFolder);
    // Appends the pending report for `userId` under `uid`; `done` gets true
    // when a report was uploaded (and the dump removed).
    static void UploadPending(const QString& profileFolder, const rtdb::DatabaseReference& root,
                              const std::string& uid, const std::string& userId, const QString& version,
                              std::function<void(bool uploaded)> done = {});
};

}  // namespace tavu
