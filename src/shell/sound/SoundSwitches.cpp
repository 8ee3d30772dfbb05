/*
 * Two toggles that show the inverse of a stored "off" flag and write it back on each click.
 */
#include "shell/sound/SoundSwitches.h"

#include "shell/sound/AudioManager.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

namespace tavu {

MusicControl::MusicControl(QObject* parent)
    : QObject(parent), on_(!SaveLoadData::GetBoolean(SHA_PREF::IS_SOUND_OFF)) {}

void MusicControl::Click() {
    on_ = !on_;
    // Must be stored before the music starts, because PlayGameMusicSound reads this flag and would
    // return while it still said off.
    SaveLoadData::SetBoolean(SHA_PREF::IS_SOUND_OFF, !on_);
    if (auto* audio = AudioManager::Instance())
        on_ ? audio->PlayGameMusicSound() : audio->StopMusicSound();
    emit changed();
}

VibrationControl::VibrationControl(QObject* parent)
    : QObject(parent), on_(!SaveLoadData::GetBoolean(SHA_PREF::IS_SFX_OFF)) {}

void VibrationControl::Click() {
    on_ = !on_;
    SaveLoadData::SetBoolean(SHA_PREF::IS_SFX_OFF, !on_);
    emit changed();
}

}  // namespace tavu
