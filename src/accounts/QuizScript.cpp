/*
 * Takes a suggested name from the panel to the database and reports the outcome in a toast and a
 * signal. Submitting checks the text and the account, signs in, then writes the record under the
 * account's id; the stored copy on the device is updated after the server has accepted it. One
 * flag covers the whole trip and holds off a second submission. Both asynchronous steps check that
 * the panel object still exists.
 */
#include "accounts/QuizScript.h"

#include "accounts/AuthSession.h"
#include "accounts/PlayerName.h"
#include "accounts/SSTools.h"
#include "match/session/GameSession.h"
#include "online/DatabaseService.h"
#include "online/records/Records.h"
#include "shell/startup/SCENE_CONSTANTS.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcQuiz, "tavu.accounts.quiz")

namespace tavu::accounts {

QuizScript::QuizScript(QObject* parent) : QObject(parent) {
    reference = online::DatabaseService::Instance()->root();
}

void QuizScript::Show() {
    const std::string stored = SaveLoadData::GetString(SHA_PREF::QUIZ_GAME_NAME);
    // With nothing stored, the text already in the field is kept.
    if (!stored.empty())
        suggestedName = QString::fromStdString(stored);
    shown_ = true;
    emit changed();
}

void QuizScript::SetUsername(const QString& text) {
    suggestedName = text;
    emit changed();
}

void QuizScript::CancelButtonClick() {
    // Hides the panel only; a suggestion already on its way still finishes with its toast and
    // signal.
    shown_ = false;
    emit changed();
}

void QuizScript::Toast(const char* key, const QString& fallback) {
    SSTools::ShowMessage(match::Localised(key, fallback), SSTools::Position::bottom, SSTools::Time::twoSecond);
}

void QuizScript::SubmitButtonClick() {
    const QString suggestion = suggestedName.trimmed();
    if (suggestion.isEmpty())
        return Toast("PLEASE_ENTER_YOUR_TEXT", QStringLiteral("Please enter your text"));
    // Measured after trimming, so spaces at the ends don't count; a text of exactly the maximum
    // length passes.
    if (suggestion.size() > PlayerName::kMaxSuggestionLength)
        return Toast("QUIZ_TOO_LONG", QStringLiteral("Please keep it to %1 characters")
                                          .arg(PlayerName::kMaxSuggestionLength));
    const auto user = SaveLoadData::GetModel<online::User>(SHA_PREF::USER_MODEL);
    // Without an account id there is no node to write to, and while sending_ is set a second tap
    // is dropped.
    if (!user || !user->id || user->id->empty() || sending_)
        return;
    online::QuizData data{user->id, user->name.value_or(std::string()), suggestion.toStdString()};
    // The record is built now, so typing during the sign-in doesn't change what is sent.
    const std::string text = online::toJsonText(data);
    const auto node = reference.child(CONSTANTS::KEY_QUIZ_NAMES).child(*user->id);
    // Set before the sign-in starts and cleared when the write is answered, which turns the submit
    // button off in between.
    sending_ = true;
    emit changed();
    QPointer<QuizScript> self(this);
    AuthSession::Instance()->EnsureSignedIn(SaveLoadData::UNIQUE_ID, [self, node, text,
                                                                      suggestion](const AuthSession::Result&) {
        if (!self)
            return;
        // The sign-in result isn't looked at: the write is tried either way, and a refusal arrives
        // as its error.
        node.setRawJsonValue(text, [self, suggestion](const rtdb::DatabaseError* error) {
            if (!self)
                return;
            self->sending_ = false;
            if (error) {
                qCWarning(lcQuiz).noquote() << "the suggestion was not stored:"
                                            << QString::fromStdString(error->message);
                Toast("SOMETHING_WRONG_TRY_AGAIN", QStringLiteral("Something went wrong, please try again!"));
                emit self->changed();
                emit self->submitted(false);
                return;
            }
            // Has to be read before SetString below, which would make every first suggestion look
            // like an update.
            const bool before = !SaveLoadData::GetString(SHA_PREF::QUIZ_GAME_NAME).empty();
            if (before)
                Toast("QUIZ_UPDATED", QStringLiteral("Your suggestion has been updated."));
            else
                Toast("QUIZ_COMPLETED", QStringLiteral("Thank you! Your suggestion has been sent."));
            SaveLoadData::SetString(SHA_PREF::QUIZ_GAME_NAME, suggestion.toStdString());
            self->shown_ = false;
            emit self->changed();
            emit self->submitted(true);
        });
    });
}

}  // namespace tavu::accounts
