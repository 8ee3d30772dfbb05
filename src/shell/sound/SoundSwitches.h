#pragma once

#include <QObject>

namespace tavu {

// The in-match music icon: shows the music switch (IS_SOUND_OFF); a click
// flips it, starting the match music or stopping the music.
class MusicControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool musicOn READ musicOn NOTIFY changed)
public:
    explicit MusicControl(QObject* parent = nullptr);
    Q_INVOKABLE void Click();
    bool musicOn() const { return on_; }
signals:
    void changed();

private:
    bool on_;
};

// The in-match vibration icon: shows and flips the vibration switch
// (IS_SFX_OFF), which also silences the button click.
class VibrationControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sfxOn READ sfxOn NOTIFY changed)
public:
    explicit VibrationControl(QObject* parent = nullptr);
    Q_INVOKABLE void Click();
    bool sfxOn() const { return on_; }
signals:
    void changed();

private:
    bool on_;
};

}  // namespace tavu
