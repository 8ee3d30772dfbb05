/*
 * Reads the settings record from local storage at each call and keeps no copy here.
 */
#include "shell/settings/Settings.h"

#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

namespace tavu {

std::optional<Settings> GetCachedSettings() {
    return SaveLoadData::GetModel<Settings>(SHA_PREF::SETTINGS_MODEL);
}

}  // namespace tavu
