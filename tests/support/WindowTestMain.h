#pragma once

#include "platform/Application.h"

#include <QTest>

// The entry of a window-test program: Qt's own file dialog, which the tests
// can answer, then the program's application object and the test object
// made after it, as the widgets need.
template<typename TTest> int RunWindowTests(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TApplication application(argc, argv);
    TTest test;
    return QTest::qExec(&test, argc, argv);
}
