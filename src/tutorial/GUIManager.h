#pragma once
// A page switcher among a screen's panels: one page shows at a time.

#include "engine/Component.h"
#include "match/controller/Sprite.h"

#include <QList>

namespace tavu::tutorial {

class GUIManager : public engine::Component {
    Q_OBJECT
    Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
public:
    // `pages` become `guiCanvas`; `currentPage` is the page shown at start.
    GUIManager(QList<match::Sprite*> pages, int currentPage, QObject* parent);

    QList<match::Sprite*> guiCanvas;
    int _currentPage = 0;

    void start() override;
    // Hides every panel, then shows the one at `activeIndex` (none when out of range).
    void EnableCanvas(int activeIndex);
    void EnableAllCanvas();
    int currentPage() const { return _currentPage; }

signals:
    void changed();
};

}  // namespace tavu::tutorial
