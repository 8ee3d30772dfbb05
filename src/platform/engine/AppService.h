#pragma once

#include "Component.h"
#include "Engine.h"

namespace tavu::engine {

// Base of the app-wide services (game manager, trusted time, sounds, ...).
// The first object of a service type becomes its instance and lives for the
// run, whatever screen created it; a later copy marks itself a duplicate and
// destroys itself at once. Derived constructors must return early when
// isDuplicate() is true.
template <class T>
class AppService : public Component {
public:
    static T* instance() { return static_cast<T*>(instance_); }
    bool isDuplicate() const { return duplicate_; }

protected:
    explicit AppService(QObject* parent = nullptr) : Component(parent) {
        if (instance_) {
            duplicate_ = true;
            deleteLater();
            return;
        }
        instance_ = this;  // cast on reading: T is not constructed yet
        setParent(engine().servicesRoot());
    }
    ~AppService() override {
        if (instance_ == this)
            instance_ = nullptr;
    }

private:
    inline static AppService* instance_ = nullptr;
    bool duplicate_ = false;
};

}  // namespace tavu::engine
