#pragma once
// main() of a test program: QTEST_MAIN or QTEST_GUILESS_MAIN, plus the process-wide services the test
// program runs under (core/services.h). Test functions that need fresh state nest their own
// (support/freshservices.h) above these.
#include "core/services.h"

#include <QtTest>

#define OSTRIVO_TEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP() TServices testServices;)
#define OSTRIVO_TEST_GUILESS_MAIN(TestObject)                                                                  \
    QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication) TServices testServices;)
