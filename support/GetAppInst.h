#pragma once
// TGetAppInst: whether another copy of the program was already running when
// this one started (an flock on a per-user lock file, taken while starting).
#include "framework/Component.h"

#include <QString>

class TGetAppInst : public TComponent {
public:
    explicit TGetAppInst(TComponent *owner = nullptr);
    bool PrevInstance() const { return m_prevInstance; }
    QString About;

private:
    bool m_prevInstance = false;
};

// Done once while the program starts, before the main form exists; argv0 is the
// command that started it.
void DetectPreviousInstance(const char *argv0);
