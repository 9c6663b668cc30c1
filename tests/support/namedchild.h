#pragma once
// A window's control by its object name; a missing one ends the test run at once, since
// every later step would only report the null pointer.

#include <QLatin1String>
#include <QObject>
#include <QtGlobal>

template <typename T>
T *namedChild(const QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}
