#pragma once
// Holds the window's Busy flag for one step, so that Next, Back, Cancel and
// About are ignored while it runs. Scopes nest; when the outermost one ends,
// by return or by exception, Busy is clear again and a close the user asked
// for meanwhile is carried out then, whichever handler held the flag.
class TfrmKavo;

class BusyScope {
public:
    explicit BusyScope(TfrmKavo &form);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    TfrmKavo &m_form;
    bool m_wasBusy;
};
