/*
 * Swaps in its own Qt message handler for the object's lifetime and stores each message in one
 * static list, which tests then query by severity or exact text. The destructor puts the previous
 * handler back.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <string>
#include <vector>

namespace tavu::testing {

// Collects the Qt log lines written while it lives (one at a time).
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        std::string category;
        std::string text;
    };

    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& all() const { return lines(); }
    bool contains(QtMsgType type, const std::string& text) const {
        return std::any_of(lines().begin(), lines().end(),
                           [&](const Line& l) { return l.type == type && l.text == text; });
    }
    std::size_t count(QtMsgType type) const {
        return static_cast<std::size_t>(
            std::count_if(lines().begin(), lines().end(), [&](const Line& l) { return l.type == type; }));
    }

private:
    // Qt takes a plain function pointer, so the handler has no object to write to; hence a static
    // list, which the constructor empties for each new capture.
    static std::vector<Line>& lines() {
        static std::vector<Line> collected;
        return collected;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // The category pointer may be null, and std::string cannot be built from that.
        lines().push_back({type, context.category ? context.category : "", message.toStdString()});
    }

    QtMessageHandler previous_ = nullptr;
};

}  // namespace tavu::testing
