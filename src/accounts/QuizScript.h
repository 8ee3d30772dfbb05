#pragma once

#include "platform/rtdb/Database.h"

#include <QObject>
#include <QString>

namespace tavu::accounts {

// The name quiz of the settings screen: the player suggests a name for the
// game; the suggestion is kept at quiz/suggested_names/<id> (one per
// account, each submission replacing the last) and on the device.
class QuizScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool quizPanel READ quizPanel NOTIFY changed)
    Q_PROPERTY(QString quizNameInputField READ suggestedNameText NOTIFY changed)
    Q_PROPERTY(bool submitButton READ submitButton NOTIFY changed)
public:
    explicit QuizScript(QObject* parent = nullptr);

    rtdb::DatabaseReference reference;
    QString suggestedName;

    // Shows the panel with the last suggestion sent from this device.
    Q_INVOKABLE void Show();
    Q_INVOKABLE void SetUsername(const QString& text);
    Q_INVOKABLE void SubmitButtonClick();
    Q_INVOKABLE void CancelButtonClick();

    bool quizPanel() const { return shown_; }
    QString suggestedNameText() const { return suggestedName; }
    bool submitButton() const { return !sending_; }

signals:
    void changed();
    // A submission finished: stored or not.
    void submitted(bool ok);

private:
    static void Toast(const char* key, const QString& fallback);

    bool shown_ = false;
    bool sending_ = false;
};

}  // namespace tavu::accounts
