#pragma once

#include "Task.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

namespace tavu::engine {

class FrameClock;

// Identifies one started task, so that its starter can stop it early.
struct TaskId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(TaskId, TaskId) = default;
};

// Runs the timed tasks of one engine. `clock` must outlive the scheduler.
class Scheduler {
public:
    explicit Scheduler(const FrameClock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs `task` at once until its first wait. The task ends early when
    // `owner` is destroyed. Returns an empty id if it finished synchronously.
    TaskId start(QObject* owner, Task task);

    // Ends a task now; its code after the current wait never runs.
    void stop(TaskId id);
    // Ends every task of `owner` now.
    void stopAll(const QObject* owner);

    bool isRunning(TaskId id) const;
    std::size_t size() const { return tasks_.size(); }

    // Frame phases, called by the engine in this order each frame.
    void resumeDue();         // time, frame and condition waits
    void resumeEndOfFrame();  // end-of-frame waits

    const FrameClock& clock() const { return clock_; }

private:
    struct Entry {
        TaskId id;
        QPointer<QObject> owner;
        bool hadOwner = false;
        Task task;
        std::unique_ptr<TaskState> state;
        bool stopRequested = false;
    };

    bool due(const Entry& e) const;
    void resume(Entry& e);
    void collect();
    void end(Entry& e);

    const FrameClock& clock_;
    std::vector<std::unique_ptr<Entry>> tasks_;
    std::uint64_t nextId_ = 1;
    bool collecting_ = false;
    Entry* running_ = nullptr;  // the task whose code is executing now
};

}  // namespace tavu::engine
