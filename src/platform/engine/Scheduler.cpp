/*
 * Runs coroutines as timed tasks. start() runs a task up to its first wait, which suspendOn()
 * records in the task's TaskState; the two frame passes then compare that wait with the clock and
 * resume the task through resume(). Resumed code may itself start or stop tasks, so the passes
 * look entries up by id, running_ marks the task being executed, and collect() alone takes
 * finished entries off the live list.
 */
#include "Scheduler.h"

#include "FrameClock.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cassert>

Q_LOGGING_CATEGORY(lcTasks, "tavu.engine.tasks")

namespace tavu::engine {

void Task::promise_type::unhandled_exception() {
    // A task that throws ends; the game goes on.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        qCWarning(lcTasks) << "timed task ended by an exception:" << e.what();
    } catch (...) {
        qCWarning(lcTasks) << "timed task ended by an unknown exception";
    }
}

namespace detail {

void suspendOn(std::coroutine_handle<Task::promise_type> h, Wait wait) {
    TaskState* state = h.promise().state;
    assert(state && "a task must be started through a Scheduler before it waits");
    // The scheduler resumes from this handle, not from the one that start() stored, once the task
    // has waited.
    state->resumePoint = h;
    state->wait = std::move(wait);
}

double scaledNow(std::coroutine_handle<Task::promise_type> h) {
    return h.promise().state->scheduler->clock().time();
}
double realNow(std::coroutine_handle<Task::promise_type> h) {
    return h.promise().state->scheduler->clock().realTime();
}
std::int64_t frameNow(std::coroutine_handle<Task::promise_type> h) {
    return h.promise().state->scheduler->clock().frameCount();
}

}  // namespace detail

Scheduler::~Scheduler() {
    // Destroying the frames runs the tasks' local destructors; keep the list
    // intact while that happens in case a destructor asks about tasks.
    std::vector<std::unique_ptr<Entry>> doomed;
    doomed.swap(tasks_);
}

TaskId Scheduler::start(QObject* owner, Task task) {
    if (!task.valid())
        return {};
    auto entry = std::make_unique<Entry>();
    entry->id = TaskId{nextId_++};
    entry->owner = owner;
    // A null QPointer means either no owner or a destroyed one; this flag tells them apart, so
    // ownerless tasks keep running.
    entry->hadOwner = owner != nullptr;
    entry->state = std::make_unique<TaskState>();
    entry->state->scheduler = this;
    entry->state->resumePoint = task.handle_;
    // Linked before the first resume, because suspendOn() and the clock helpers reach the
    // scheduler's data through the promise.
    task.handle_.promise().state = entry->state.get();
    entry->task = std::move(task);

    // The pointer stays good if the task's first step starts other tasks and tasks_ reallocates,
    // since the vector holds pointers to entries, not the entries.
    Entry* raw = entry.get();
    tasks_.push_back(std::move(entry));
    resume(*raw);
    if (raw->task.done()) {
        collect();
        return {};
    }
    return raw->id;
}

void Scheduler::stop(TaskId id) {
    for (auto& e : tasks_) {
        // Ids count up from 1, so the empty id that start() returns for a finished task matches
        // nothing here.
        if (e->id == id)
            end(*e);
    }
    collect();
}

void Scheduler::stopAll(const QObject* owner) {
    for (auto& e : tasks_) {
        // ~Component() can still match its tasks here, because QPointer is cleared only later, in
        // ~QObject().
        if (e->hadOwner && e->owner.data() == owner)
            end(*e);
    }
    collect();
}

bool Scheduler::isRunning(TaskId id) const {
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [id](const auto& e) { return e->id == id && !e->task.done(); });
}

bool Scheduler::due(const Entry& e) const {
    const Wait& w = e.state->wait;
    switch (w.kind) {
        case Wait::Kind::None:
            return false;
        case Wait::Kind::ScaledTime:
            // A deadline may be overshot by part of a frame: with a deadline of 1.00 and frames at
            // 0.98 and 1.01, the task resumes at 1.01. While timeScale is 0 this time stands still
            // and the wait does not progress.
            return clock_.time() >= w.deadline;
        case Wait::Kind::RealTime:
            return clock_.realTime() >= w.deadline;
        case Wait::Kind::Frame:
            return clock_.frameCount() >= w.frame;
        case Wait::Kind::EndOfFrame:
            return false;  // resumed by resumeEndOfFrame
        case Wait::Kind::Condition:
            return w.condition && w.condition();
    }
    return false;
}

void Scheduler::end(Entry& e) {
    e.state->wait = {};
    // A task that stops itself runs on to its next suspension; resume() then sees the flag and
    // destroys the frame.
    if (&e == running_)
        e.stopRequested = true;  // a frame cannot be destroyed while it runs
    else
        e.task = Task{};
}

void Scheduler::resume(Entry& e) {
    if (e.hadOwner && !e.owner) {
        e.task = Task{};  // owner gone: end the task without running on
        return;
    }
    auto point = e.state->resumePoint;
    // Cleared before the code runs, because suspendOn() stores the next wait during
    // point.resume(); clearing afterwards would lose it.
    e.state->wait = {};
    if (!point || e.task.done())
        return;
    // Resumes nest when a running task starts another, so the outer task is marked as running
    // again afterwards.
    Entry* outer = running_;
    running_ = &e;
    point.resume();
    running_ = outer;
    if (e.stopRequested)
        e.task = Task{};
}

void Scheduler::resumeDue() {
    // Tasks started while this runs are already past their first step; they
    // are looked at from the next frame on.
    const std::size_t count = tasks_.size();
    // Ids are kept instead of iterators because a resumed task may call stop() or start(), which
    // can erase entries or reallocate tasks_.
    std::vector<TaskId> ids;
    ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        ids.push_back(tasks_[i]->id);
    for (TaskId id : ids) {
        auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](const auto& e) { return e->id == id; });
        if (it == tasks_.end())
            continue;
        Entry& e = **it;
        if (e.task.done())
            continue;
        // Tested before due(), so that a wait condition is not called after the owner it may refer
        // to is gone.
        if (e.hadOwner && !e.owner) {
            e.task = Task{};
            continue;
        }
        if (due(e))
            resume(e);
    }
    collect();
}

void Scheduler::resumeEndOfFrame() {
    // Collected before anything resumes, so a task that waits for the end of the frame again is
    // resumed once per frame and not in a loop.
    std::vector<TaskId> ids;
    for (const auto& e : tasks_)
        if (e->state->wait.kind == Wait::Kind::EndOfFrame)
            ids.push_back(e->id);
    for (TaskId id : ids) {
        auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](const auto& e) { return e->id == id; });
        if (it != tasks_.end() && !(*it)->task.done() && (*it)->state->wait.kind == Wait::Kind::EndOfFrame)
            resume(**it);
    }
    collect();
}

void Scheduler::collect() {
    // Destroying a frame below may call stop() and come back here. The nested call leaves its
    // finished entries for a later collect(); until then the passes skip them as done.
    if (collecting_)
        return;
    collecting_ = true;
    // Move finished entries out first: destroying a frame may run code that
    // starts or stops tasks, which must see a consistent list.
    std::vector<std::unique_ptr<Entry>> finished;
    // The running entry stays even if done, because resume() or start() still uses it. The stable
    // partition keeps the remaining tasks in start order, which is also the order they resume in.
    auto split = std::stable_partition(tasks_.begin(), tasks_.end(), [this](const auto& e) {
        return e.get() == running_ || !e->task.done();
    });
    std::move(split, tasks_.end(), std::back_inserter(finished));
    tasks_.erase(split, tasks_.end());
    finished.clear();
    collecting_ = false;
}

}  // namespace tavu::engine
