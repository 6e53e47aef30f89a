/*
 * Passes each due alert on to the free email and SMS functions of the same name.
 */
#include "notify/alertsenders.h"

#include "notify/email.h"
#include "notify/smsalerts.h"

void TAlertSenders::EmailOnTimer(TCamera &camera) { ::EmailOnTimer(camera); }

void TAlertSenders::SMSOnTimer(TCamera &camera) { ::SMSOnTimer(camera); }
