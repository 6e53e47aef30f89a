#pragma once
// The notifications' answer to a camera's due alert: the alert email and the alert SMS. app/main.cpp
// installs one into the runtime's services (TRuntimeServices::AlertSenders).
#include "runtime/alarms.h"

class TAlertSenders : public IAlertSenders
{
public:
    void EmailOnTimer(TCamera &camera) override;
    void SMSOnTimer(TCamera &camera) override;
};
