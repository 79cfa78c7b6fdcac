#pragma once

class QWidget;

// Help context numbers per control; F1 asks for the nearest nonzero one,
// going outwards through the control's parents.
void SetHelpContext(QWidget *control, int context);
int HelpContextOf(const QWidget *control);
int NearestHelpContext(const QWidget *control);
