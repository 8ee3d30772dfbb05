#pragma once

#include <QLoggingCategory>

namespace tavu::MLS {

// Diagnostic lines of the localisation classes ("tavu.lang").
Q_DECLARE_LOGGING_CATEGORY(lcLang)

}  // namespace tavu::MLS
