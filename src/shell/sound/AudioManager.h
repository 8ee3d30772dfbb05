#pragma once

#include "engine/AppService.h"

#include <QHash>
#include <QString>
#include <QUrl>

class QMediaPlayer;
class QAudioOutput;
class QSoundEffect;

namespace tavu {

// The game's sound player: one music source (looping, volume 0.5) and one
// effects source (volume 0.6). Music and every effect but the click obey the
// music switch (IS_SOUND_OFF); the click obeys the vibration switch
// (IS_SFX_OFF). One object for the run.
class AudioManager : public engine::AppService<AudioManager> {
    Q_OBJECT
    Q_PROPERTY(QString playingMusic READ playingMusic NOTIFY playingMusicChanged)
public:
    explicit AudioManager(QObject* parent = nullptr);
    ~AudioManager() override;

    static AudioManager* Instance() { return instance(); }

    // Off: no audio device is touched (tests, headless runs); the manager
    // still tracks what it would play.
    static void setOutputEnabled(bool enabled);

    Q_INVOKABLE void PlayMusicSound();
    Q_INVOKABLE void PlayGameMusicSound();
    Q_INVOKABLE void StopMusicSound();
    Q_INVOKABLE void PlayClickSound();
    Q_INVOKABLE void PlayClapSound() { playEffect(QStringLiteral("clap")); }
    Q_INVOKABLE void PlayLoseSound() { playEffect(QStringLiteral("lose")); }
    Q_INVOKABLE void PlayTossSound() { playEffect(QStringLiteral("toss")); }
    Q_INVOKABLE void PlaySpinWheelSound() { playEffect(QStringLiteral("spin_wheel")); }
    Q_INVOKABLE void PlayRewardSound() { playEffect(QStringLiteral("reward")); }
    Q_INVOKABLE void PlayAlertSound() { playEffect(QStringLiteral("alert")); }

    // The clip on the music source ("menu_music", "match_music") or "" when silent.
    QString playingMusic() const { return playingMusic_; }
    // The last effect started and how many have started, for diagnostics and tests.
    QString lastEffect() const { return lastEffect_; }
    int effectsStarted() const { return effectsStarted_; }

    void start() override;

signals:
    void playingMusicChanged();

private:
    void playMusic(const QString& clip);
    void playEffect(const QString& clip, bool gatedByVibration = false);
    static QUrl clipUrl(const QString& clip);

    QMediaPlayer* musicAudioSource = nullptr;
    QAudioOutput* musicOutput_ = nullptr;
    QHash<QString, QSoundEffect*> effects_;
    QString playingMusic_;
    QString lastEffect_;
    int effectsStarted_ = 0;
};

}  // namespace tavu
