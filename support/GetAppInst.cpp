#include "support/GetAppInst.h"

#include "platform/instance/Instance.h"

// There is no window-title test here: the lock alone tells whether another copy runs.
TGetAppInst::TGetAppInst(TComponent *owner)
    : TComponent(owner), m_prevInstance(kavo::platform::PreviousInstanceFound()) {}

void DetectPreviousInstance(const char *argv0) { kavo::platform::DetectPreviousInstance(argv0 ? argv0 : ""); }
