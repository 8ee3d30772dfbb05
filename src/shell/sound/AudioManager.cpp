/*
 * Plays one looping music track and short effects, each gated by a stored switch. The music player
 * is built once in the constructor, while effects are created on first use and kept by clip name.
 * The current clip and effect counts are tracked apart from real output, so they stay right with
 * output off. setOutputEnabled therefore has to be called before construction to decide whether a
 * music player exists.
 */
#include "AudioManager.h"

#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QSoundEffect>

Q_LOGGING_CATEGORY(lcAudio, "tavu.audio")

namespace tavu {

namespace {
bool g_outputEnabled = true;
constexpr float kMusicVolume = 0.5f;
constexpr float kSfxVolume = 0.6f;
}  // namespace

void AudioManager::setOutputEnabled(bool enabled) {
    g_outputEnabled = enabled;
}

AudioManager::AudioManager(QObject* parent) : AppService(parent) {
    if (isDuplicate() || !g_outputEnabled)
        return;
    musicOutput_ = new QAudioOutput(this);
    musicOutput_->setVolume(kMusicVolume);
    musicAudioSource = new QMediaPlayer(this);
    musicAudioSource->setAudioOutput(musicOutput_);
    musicAudioSource->setLoops(QMediaPlayer::Infinite);
    connect(musicAudioSource, &QMediaPlayer::errorOccurred, this,
            [](QMediaPlayer::Error, const QString& text) { qCWarning(lcAudio) << "music:" << text; });
}

AudioManager::~AudioManager() = default;

void AudioManager::start() {
    if (!isDuplicate())
        PlayMusicSound();
}

QUrl AudioManager::clipUrl(const QString& clip) {
    return QUrl(QStringLiteral("qrc:/Sounds/%1.wav").arg(clip));
}

// Stopping first clears the clip name, so a restart of the same track still emits
// playingMusicChanged, once for silence and once for the clip.
void AudioManager::PlayMusicSound() {
    if (SaveLoadData::GetBoolean(SHA_PREF::IS_SOUND_OFF))
        return;
    StopMusicSound();
    playMusic(QStringLiteral("menu_music"));
}

void AudioManager::PlayGameMusicSound() {
    if (SaveLoadData::GetBoolean(SHA_PREF::IS_SOUND_OFF))
        return;
    playMusic(QStringLiteral("match_music"));
}

void AudioManager::StopMusicSound() {
    if (musicAudioSource)
        musicAudioSource->stop();
    if (!playingMusic_.isEmpty()) {
        playingMusic_.clear();
        emit playingMusicChanged();
    }
}

void AudioManager::PlayClickSound() {
    playEffect(QStringLiteral("click"), true);
}

void AudioManager::playMusic(const QString& clip) {
    if (musicAudioSource) {
        musicAudioSource->setSource(clipUrl(clip));
        musicAudioSource->play();
    }
    if (playingMusic_ != clip) {
        playingMusic_ = clip;
        emit playingMusicChanged();
    }
}

void AudioManager::playEffect(const QString& clip, bool gatedByVibration) {
    const std::string_view key = gatedByVibration ? SHA_PREF::IS_SFX_OFF : SHA_PREF::IS_SOUND_OFF;
    if (SaveLoadData::GetBoolean(key))
        return;
    // Recorded before the output check, so a silent run counts effects too; a switched-off effect
    // is not counted.
    lastEffect_ = clip;
    ++effectsStarted_;
    if (!g_outputEnabled)
        return;
    // A reference to the hash slot: a new clip starts as null, and assigning through it stores the
    // effect for later calls.
    QSoundEffect*& effect = effects_[clip];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(clipUrl(clip));
        effect->setVolume(kSfxVolume);
    }
    effect->play();
}

}  // namespace tavu
