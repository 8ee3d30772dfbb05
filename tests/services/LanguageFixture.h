#pragma once

#include "QStringPrinter.h"
#include "platform/prefs/SettingsPreferenceStore.h"
#include "services/localization/LanguageManager.h"
#include "shell/store/SHA_PREF.h"
#include "shell/store/SaveLoadData.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tavu::MLS::testing {

// A preference store on disk and helpers to start and stop language services.
class LanguageFixture : public ::testing::Test {
protected:
    LanguageFixture()
        : scope_(std::make_shared<prefs::SettingsPreferenceStore>(dir_.filePath("preferences.ini")),
                 "device-1") {}

    ~LanguageFixture() override {
        for (LanguageManager* manager : started_)
            delete manager;
        processDeletions();
    }

    // Starts a language service the way a screen does (on the heap).
    LanguageManager* start() {
        auto* manager = new LanguageManager;
        if (manager->isActive())
            started_.push_back(manager);
        return manager;
    }

    void saveLanguage(const char* language) { SaveLoadData::SetString(SHA_PREF::USER_LANGUAGE, language); }
    std::string savedLanguage() const { return SaveLoadData::GetString(SHA_PREF::USER_LANGUAGE); }

    static void processDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private:
    QTemporaryDir dir_;
    ScopedPreferenceStore scope_;
    std::vector<LanguageManager*> started_;
};

}  // namespace tavu::MLS::testing
